// The preview window driven through its controls: it fills the report once
// per showing, pages with the page field, its buttons and keys, zooms, and
// prints and closes from its menu's shortcuts.

#include "tests/report/ReportTestSupport.h"

#include "platform/ui/NumEdit.h"
#include "forms/U_Preview.h"
#include "platform/report/PageArchive.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace reporttest;

namespace {

// Drives the preview window over a report of four item families while it is shown modally. Execute
// blocks until the window closes, so a test first hands its steps to whileShown, which queues them
// on a timer, and then calls Execute; the steps run inside that call and have to end by closing
// the window. The report's beforePrint hook counts the fillings in generations, which is how the
// tests tell that moving about, zooming or cancelling a print does not fill the report again.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int f = 1; f <= 4; ++f)
            table.addFamily(f, QStringLiteral("FAMÍLIA %1").arg(f), 70);
        table.open(query);
        buildItemReport(report, query, 296.863);
        report.beforePrint = [this](Report&) { ++generations; };
    }

    // Runs `steps` once the window shows modally and has filled its pages;
    // a window still open afterwards is closed, as a failure.
    void whileShown(const std::function<void()>& steps, bool filled = true)
    {
        // The steps are captured by value because whileShown returns before the timer fires. What
        // they refer to in the test stays alive, as Execute is called from the same test.
        QTimer::singleShot(0, [this, steps, filled] {
            // Waits at most 300 times 10 ms. The window has to be active as well as visible,
            // because the steps check the keyboard focus.
            for (int i = 0; i < 300 && !(preview.isVisible() && preview.isActiveWindow() && preview.Executed == filled); ++i)
                QTest::qWait(10);
            EXPECT_EQ(preview.Executed, filled);
            steps();
            if (preview.isVisible()) {
                // A failed ASSERT in the steps returns only from their lambda and leaves the
                // window open; without the reject, Execute would never come back.
                ADD_FAILURE() << "the window stayed open";
                preview.reject();
            }
        });
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
    int fieldValue() const { return static_cast<int>(preview.NumEdit1->value()); }

    BrazilianFormats formats;
    ItemTable table;
    db::Query query;
    Report report;
    int generations = 0;
    // Declared last and so destroyed first, while the report and the query still exist.
    TF_Preview preview;
};

TEST_F(PreviewTest, OpensOnPageOneAtPageWidthFilledOnceWithoutAClick)
{
    // Set inside the steps, so an Execute that returned without running them cannot pass.
    bool checked = false;
    whileShown([&] {
        checked = true;
        EXPECT_EQ(preview.windowTitle(), "Visualização");
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(focused(), preview.NumEdit1);
        EXPECT_EQ(generations, 1);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);
        EXPECT_EQ(fieldValue(), 1);
        EXPECT_EQ(preview.NumEdit1->text(), "1");
        EXPECT_EQ(preview.CB_Zoom->currentText(), "Largura da Página");
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de %1").arg(preview.ppViewer1->pageCount()));
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        preview.grab().save(QStringLiteral("/tmp/shots/TF_Preview.png"));

        // "Página Inteira" from the keyboard: the focus comes back to the
        // page field, which does not fill the report again, and Page Down
        // and Page Up page through at once.
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        // keyClick sends to the widget it is given, focused or not, so the focus itself has to be
        // checked here.
        ASSERT_EQ(focused(), preview.CB_Zoom);
        // One step down the list, from "Largura da Página" to "Página Inteira", is applied at once
        // without Return.
        QTest::keyClick(preview.CB_Zoom, Qt::Key_Down);
        EXPECT_EQ(preview.CB_Zoom->currentText(), "Página Inteira");
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::WholePage);
        EXPECT_EQ(focused(), preview.NumEdit1);
        EXPECT_EQ(generations, 1);
        preview.grab().save(QStringLiteral("/tmp/shots/TF_Preview-whole-page.png"));
        // With the whole page in view there is nothing to scroll, so a single Page Down already
        // turns the page. At page width it scrolls first, as PageFieldKeysScrollAndPage shows.
        QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);
        EXPECT_EQ(fieldValue(), 2);
        QTest::keyClick(preview.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);

        QTest::keyClick(preview.CB_Zoom, Qt::Key_Escape);
    });
    preview.Execute(&report);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(generations, 1);
}

TEST_F(PreviewTest, TypedPageAndPageButtonsMoveViewerAndField)
{
    whileShown([&] {
        const int last = preview.ppViewer1->pageCount();
        // Five pages keep the steps below apart: page 4, reached by the next button, must not be
        // the last one already.
        ASSERT_GE(last, 5);
        // Typed without selecting first: reaching page 3 shows that the digit replaces the initial
        // 1 and does not extend it to 13 or 31.
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("3"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 3);
        EXPECT_EQ(fieldValue(), 3);
        EXPECT_EQ(focused(), preview.NumEdit1);

        struct Step {
            QToolButton* button;
            int page;
        };
        // Each step starts where the one before ended, beginning at page 3. With five pages the
        // row is 4, 5, 4, 1, 1; the last click asks for a page before the first and must stay
        // there.
        for (const Step s : {Step{preview.SB_Proxima, 4}, Step{preview.SB_Ultima, last}, Step{preview.SB_Anterior, last - 1},
                             Step{preview.SB_Primeira, 1}, Step{preview.SB_Anterior, 1}}) {
            // Names the button in a failure message, as all the steps share the same checks.
            SCOPED_TRACE(s.button->objectName().toStdString());
            QTest::mouseClick(s.button, Qt::LeftButton);
            EXPECT_EQ(preview.ppViewer1->currentPage(), s.page);
            EXPECT_EQ(fieldValue(), s.page);
            EXPECT_EQ(focused(), preview.NumEdit1); // the buttons leave the focus alone
        }

        // A page beyond the report shows the last one, and the field says so.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("99"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->currentPage(), last);
        EXPECT_EQ(fieldValue(), last);

        // Leaving the field goes to the page typed as well.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("2"));
        // No Return this time: the shortcut moves the focus to the zoom box, and losing it makes
        // the field take the 2.
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(focused(), preview.CB_Zoom);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);

        QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
    });
    preview.Execute(&report);
    EXPECT_EQ(generations, 1);
}

TEST_F(PreviewTest, PageFieldKeysScrollAndPage)
{
    whileShown([&] {
        ReportViewer* v = preview.ppViewer1;
        QScrollBar* bar = v->verticalScrollBar();
        const int step = bar->singleStep();
        const int last = v->pageCount();
        // Page Down moves ten single steps and an arrow key one. The range must exceed twelve so
        // that the positions 10 and 11 below are not cut off by the bottom of the page.
        ASSERT_GT(bar->maximum(), 12 * step); // page width: the page scrolls
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(preview.NumEdit1, k, m); };

        key(Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), 10 * step);
        EXPECT_EQ(v->currentPage(), 1);
        key(Qt::Key_Down);
        EXPECT_EQ(bar->value(), 11 * step);
        key(Qt::Key_Up);
        key(Qt::Key_PageUp);
        // Up goes from 11 steps back to 10, and Page Up takes those ten to the top.
        EXPECT_EQ(bar->value(), 0);
        // End alone stays on the page and goes to its bottom; it takes Ctrl to reach the last page
        // of the report.
        key(Qt::Key_End);
        EXPECT_TRUE(v->isAtBottom());
        EXPECT_EQ(v->currentPage(), 1);
        // At the bottom Page Down turns the page and shows its top.
        key(Qt::Key_PageDown);
        EXPECT_EQ(v->currentPage(), 2);
        EXPECT_EQ(fieldValue(), 2);
        EXPECT_TRUE(v->isAtTop());
        // At the top Page Up turns back and shows the bottom.
        key(Qt::Key_PageUp);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->isAtBottom());
        key(Qt::Key_Home);
        EXPECT_TRUE(v->isAtTop());
        EXPECT_EQ(v->currentPage(), 1);
        // Nothing before the first page.
        key(Qt::Key_PageUp);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->isAtTop());

        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), last);
        EXPECT_EQ(fieldValue(), last);
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), 1);
        // With Shift or Alt besides Ctrl they only scroll.
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->isAtBottom());
        key(Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->isAtTop());

        // The enlarged page gives Left and Right some width to scroll. Two steps right and one
        // left must leave the bar one step from its start.
        v->setZoomPercentage(150);
        QScrollBar* across = v->horizontalScrollBar();
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        EXPECT_EQ(across->value(), 2 * across->singleStep());
        key(Qt::Key_Left);
        EXPECT_EQ(across->value(), across->singleStep());
        // In a plain edit field these keys would move the cursor; here the viewer takes them and
        // the text stays as it was.
        EXPECT_EQ(preview.NumEdit1->text(), "1"); // the keys did not edit the field

        key(Qt::Key_Escape);
    });
    preview.Execute(&report);
}

TEST_F(PreviewTest, MenuShortcutsActFromAnyControl)
{
    int dialogs = 0;
    whileShown([&] {
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(focused(), preview.CB_Zoom);
        // Sent to the zoom box on purpose: the shortcut has to work from there and bring the focus
        // back to the page field.
        QTest::keyClick(preview.CB_Zoom, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(focused(), preview.NumEdit1);

        // Ctrl+P and the print button open the print dialog; the window stays.
        auto printFrom = [&](const std::function<void()>& press) {
            // Queued before the press, which blocks until the print dialog closes. That also keeps
            // the captured references valid while the timer runs.
            QTimer::singleShot(0, [&] {
                QPointer<QDialog> dialog;
                for (int i = 0; i < 200 && !dialog; ++i) {
                    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    // The preview is itself a modal dialog, so it has to be passed over while
                    // waiting for the print dialog on top of it.
                    if (modal && modal != &preview)
                        dialog = modal;
                    else
                        QTest::qWait(10);
                }
                ASSERT_TRUE(dialog);
                ++dialogs;
                dialog->reject();
            });
            press();
        };
        printFrom([&] { QTest::keyClick(preview.NumEdit1, Qt::Key_P, Qt::ControlModifier); });
        printFrom([&] { QTest::mouseClick(preview.B_Imprime, Qt::LeftButton); });
        EXPECT_TRUE(preview.isVisible());
        // After two cancelled prints the status line must still tell the page.
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de %1").arg(preview.ppViewer1->pageCount()));

        QTest::keyClick(preview.CB_Zoom, Qt::Key_Escape);
    });
    preview.Execute(&report);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(generations, 1); // cancelled prints fill nothing
}

TEST_F(PreviewTest, ShowsAPageArchive)
{
    const PageModel model = ReportEngine(report).generate();
    const QString raf = QDir(scratchDir()).filePath(QStringLiteral("preview.raf"));
    writeArchive(model, raf);
    // Generating the model above has already run the report's hook; the counter restarts so that
    // the final check sees only what the preview does.
    generations = 0;
    whileShown([&] {
        EXPECT_EQ(preview.ppViewer1->pageCount(), model.pageCount());
        EXPECT_EQ(preview.ppViewer1->currentPage(), 1);
        QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(fieldValue(), model.pageCount());
        QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);
    });
    // Takes finished pages in place of a report, so there is nothing to fill, yet whileShown still
    // expects Executed to be true.
    preview.Execute(readArchive(raf));
    EXPECT_EQ(generations, 0);
}

TEST_F(PreviewTest, FillingFailureGoesToTheErrorHandlingAndTheWindowStaysUsable)
{
    // The added field makes the filling throw, and the error collected below names its column.
    report.detail.add(fieldText(QStringLiteral("TValor"), QRectF(150, 0.5, 20, 3.5), QStringLiteral("VALOR_UNITARIO")));
    QStringList errors;
    // The handler is global and refers to the local list, so it has to be removed before the test
    // ends.
    tavro::ui::setExceptionHandler([&](QObject*, const std::exception& e) {
        errors.append(tavro::ui::exceptionMessage(e));
    });
    // Passes false for filled: the window must be up with Executed still false, show no pages and
    // close from its exit button.
    whileShown([&] {
        EXPECT_EQ(preview.ppViewer1->pageCount(), 0);
        QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
    }, false);
    preview.Execute(&report);
    tavro::ui::setExceptionHandler({});
    // Exactly one error means the failed filling is not tried again while the window stays open.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("VALOR_UNITARIO"));
}

} // namespace
