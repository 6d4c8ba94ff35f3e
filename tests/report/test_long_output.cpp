// A long report written to a file shows the progress box; cancelling it
// there leaves no file, neither the one asked for nor a temporary one.

#include "ReportTestSupport.h"
#include "tests/common/WidgetTestSupport.h"

#include "forms/U_Preview.h"
#include "platform/report/PdfRenderer.h"
#include "platform/report/ReportViewer.h"
#include "platform/types/Errors.h"
#include "platform/ui/ProgressBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// A report of one item again and again: pages for hours.
class LongOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.sql().add(QStringLiteral(
            "WITH SEQ (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM SEQ WHERE I < 4000000000) "
            "SELECT I AS SEQ, TO_DATE('01/03/2026', 'DD/MM/YYYY') AS DATA, 1 AS FAMILIA, "
            "'TRASEIRO' AS DESCRICAO_FAMILIA, 101 AS PRODUTO, 'Produto 101' AS DESCRICAO, 1 AS QUANTIDADE, "
            "1.5 AS PESO FROM SEQ"));
        query.setFieldKind(QStringLiteral("DATA"), db::FieldKind::DateTime);
        query.open();
        buildItemReport(report, query);
        ui::enableProgressBoxes(true);
    }
    void TearDown() override { ui::enableProgressBoxes(false); }

    BrazilianFormats formats;
    ItemTable table; // the connection
    db::Query query;
    Report report;
};

TEST_F(LongOutput, APdfCancelledFromTheProgressBoxLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget window;
    window.resize(600, 400);
    showActive(&window);
    QStringList texts;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<ui::ProgressBox*>(modal);
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
        box->grab().save(QDir(scratchDir()).filePath(QStringLiteral("long-pdf-box.png")));
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
    });

    const QString file = dir.filePath(QStringLiteral("Report.pdf"));
    int pages = 0;
    {
        ui::ForegroundProgress progress(&window, QStringLiteral("Gerando relatório…"), report.documentTitle());
        EXPECT_THROW(exportPdf(report, file,
                               [&](int page) {
                                   pages = page;
                                   progress.step(QStringLiteral("Página %1").arg(page));
                               }),
                     db::Abort);
    }
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Gerando relatório…"))) << texts.join(u'/').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("ReportTeste")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The preview's files are written as the pages are filled: cancelled
// halfway, neither the PDF nor the archive is left, whole or in part.
TEST_F(LongOutput, FilesWrittenAsTheyFillLeaveNothingWhenCancelled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int seen = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<ui::ProgressBox*>(modal)) {
            ++seen;
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
        }
    });
    FilePreviewOutput files(dir.filePath(QStringLiteral("Report.pdf")), dir.filePath(QStringLiteral("Report.raf")));
    TF_Preview preview;
    preview.setOutput(&files);
    EXPECT_THROW(preview.Execute(&report), db::Abort);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(preview.Executed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Cancelling the fill of the preview closes it: there is nothing to show.
TEST_F(LongOutput, ACancelledFillClosesThePreview)
{
    int seen = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<ui::ProgressBox*>(modal)) {
            ++seen;
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
        }
    });
    TF_Preview preview;
    preview.Execute(&report); // returns once the preview has closed
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.ppViewer1->pageCount(), 0);
}

} // namespace
