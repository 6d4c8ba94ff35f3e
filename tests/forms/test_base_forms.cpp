// The base forms: their settings and tool bar as laid out, Enter
// navigation, Escape and the exit button, and the search button taking the
// focus away first.

#include "app/ModuleApplication.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Form5.h"
#include "forms/C_Global_Form5.h"
#include "platform/ui/NumEdit.h"
#include "tests/common/WidgetTestSupport.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ScopedShortcuts.h"
#include "platform/ui/ToolBar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using tavro::ui::ToolButton;

namespace {

// A small screen of the suite: controls in tab order.
class SmallForm : public TF_Single_Form5 {
public:
    // Qt's default tab order follows the order in which the children are created, so the creation
    // order below decides where Enter goes next. Both grids show the same model and differ in
    // their selection behaviour, which is what the Enter test tells them apart by.
    SmallForm()
    {
        auto* panel = new QWidget(this);
        auto* layout = new QVBoxLayout(panel);
        first = new QLineEdit(panel);
        number = new TNumEdit(panel);
        memo = new QPlainTextEdit(panel);
        classicGrid = new QTableView(panel);
        rowGrid = new QTableView(panel);
        last = new QLineEdit(panel);
        model.setRowCount(2);
        model.setColumnCount(3);
        classicGrid->setModel(&model);
        rowGrid->setModel(&model);
        rowGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        int i = 0;
        // The casts give the braced list a single element type, which a range-for needs. The
        // controls are named control0 to control5 in tab order.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(number), static_cast<QWidget*>(memo),
                           static_cast<QWidget*>(classicGrid), static_cast<QWidget*>(rowGrid),
                           static_cast<QWidget*>(last)}) {
            w->setObjectName(QStringLiteral("control%1").arg(i++));
            layout->addWidget(w);
        }
        formLayout()->addWidget(panel, 1);
        resize(398, 420);
    }

    // Shared by both grids. As a member it goes before the base class deletes the child views, and
    // a Qt view lets go of a model that is destroyed.
    QStandardItemModel model;
    QLineEdit* first;
    TNumEdit* number;
    QPlainTextEdit* memo;
    QTableView* classicGrid;
    QTableView* rowGrid;
    QLineEdit* last;
};

// A query screen whose search records the order of events.
class SearchScreen : public TF_Consult_Form5 {
public:
    // The exit of NumEdit2 and the search both append to events, so the list shows which came
    // first.
    SearchScreen()
    {
        auto* panel = new QWidget(this);
        auto* layout = new QVBoxLayout(panel);
        NumEdit2 = new TNumEdit(panel);
        NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
        other = new QLineEdit(panel);
        layout->addWidget(NumEdit2);
        layout->addWidget(other);
        formLayout()->addWidget(panel, 1);
        QObject::connect(NumEdit2, &TNumEdit::OnExit, this, [this] { events.append(QStringLiteral("NumEdit2Exit")); });
    }
    // The base handler runs before the entry is added, so a focus change it causes is recorded
    // ahead of "search".
    void B_LocalizaClick() override
    {
        TF_Consult_Form5::B_LocalizaClick();
        events.append(QStringLiteral("search"));
    }

    TNumEdit* NumEdit2;
    QLineEdit* other;
    QStringList events;
};

} // namespace

TEST(BaseForms, SettingsAndToolBarAsLaidOut)
{
    TF_Global_Form5 global;
    EXPECT_EQ(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(global.size(), QSize(398, 210));
    EXPECT_EQ(global.minimumSize(), global.maximumSize()); // single, fixed border
    EXPECT_TRUE(global.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(global.font().family(), QStringLiteral("MS Sans Serif"));
    // font() gives the family that was asked for, QFontInfo the one really used, so this check
    // depends on the substitute font being installed.
    EXPECT_EQ(QFontInfo(global.font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(global.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(tavro::ui::popupMenuOf(&global), nullptr);

    TF_Single_Form5 single;
    EXPECT_EQ(single.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_NE(single.minimumSize(), single.maximumSize()); // sizeable
    EXPECT_TRUE(single.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(single.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(single.palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(single.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(tavro::ui::popupMenuOf(&single), single.PopupMenu3);
    EXPECT_EQ(single.Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(single.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));

    TF_Consult_Form5 consult;
    EXPECT_EQ(consult.windowTitle(), QStringLiteral("F_Consult_Form5"));
    EXPECT_TRUE(consult.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The checks below need the form on screen: isVisible() is false for the children of a hidden
    // window.
    showActive(&consult);

    // The heights add up to the panel's 37 pixels: the top strip takes rows 0 to 4, the bar 5 to
    // 34 and the bevel 34 to 36, so the bevel overlaps the bar by one row.
    EXPECT_EQ(consult.Panel_ToolBar->geometry(), QRect(0, 0, consult.width(), 37));
    EXPECT_EQ(consult.Panel_TopToolBar->geometry(), QRect(0, 0, consult.width(), 5));
    EXPECT_EQ(consult.ToolBar1->geometry(), QRect(0, 5, consult.width(), 30));
    EXPECT_EQ(consult.Bevel_Panel->geometry(), QRect(0, 34, consult.width(), 3));
    EXPECT_EQ(consult.Panel_Separator_1->geometry().width(), 1);

    // Each left edge is the previous one plus the previous width: 1 + 65 = 66, 66 + 8 = 74, 74 +
    // 65 = 139, then 204 and 269. The hidden last button still has its place in this sum.
    const struct {
        QWidget* item;
        const char* name;
        int left;
        int width;
        const char* caption; // null for the divider
        const char* tip;     // the hint when it is shown, else ""
        bool visible;
    } table[] = {
        {consult.B_Sair, "B_Sair", 1, 65, "&Sair", "Fechar a janela", true},
        {consult.ToolButton1, "ToolButton1", 66, 8, nullptr, "", true},
        {consult.B_Localiza, "B_Localiza", 74, 65, "&Localizar", "", true},
        {consult.b_detalhe, "b_detalhe", 139, 65, "&Detalhes", "Exibir detalhes do item selecionado", true},
        {consult.b_imprime, "b_imprime", 204, 65, "&Imprime", "Imprimir os dados da consulta", true},
        {consult.b_grafico, "b_grafico", 269, 65, "&Gráfico", "Exibir o gráfico da consulta", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.item->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.item->isVisible(), row.visible);
        EXPECT_EQ(consult.ToolBar1->itemLeft(row.item), row.left);
        // A hidden button is checked through itemLeft alone. A shown one is 26 high at top 2 in
        // the 30 pixel bar, which leaves 2 pixels below it.
        if (row.visible) {
            EXPECT_EQ(row.item->geometry(), QRect(row.left, 2, row.width, 26));
        }
        if (auto* button = qobject_cast<ToolButton*>(row.item)) {
            EXPECT_EQ(button->caption(), QString::fromUtf8(row.caption));
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.tip));
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(button->font().bold());
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), tavro::ui::navy());
        }
    }
    // The hint text is kept even when it is not shown, which is why the table expects an empty
    // tool tip for this button.
    EXPECT_EQ(consult.B_Localiza->hint(), QStringLiteral("Localiza um registro"));
    EXPECT_FALSE(consult.B_Localiza->isHintShown());

    // A derived screen shows the chart button: the bar makes room for it.
    consult.b_detalhe->hide();
    // No events are processed between hide() and this check, so the bar has to move its items at
    // once: 204 - 65 = 139.
    EXPECT_EQ(consult.b_imprime->x(), 139);
    consult.b_detalhe->show();
    EXPECT_EQ(consult.b_imprime->x(), 204);

    // grab() also renders a widget that was never shown, so global and single need no showActive.
    global.grab().save(shotPath(QStringLiteral("TF_Global_Form5")));
    single.grab().save(shotPath(QStringLiteral("TF_Single_Form5")));
    consult.grab().save(shotPath(QStringLiteral("TF_Consult_Form5")));
    // Disabled last, so that the full picture above still has the button enabled.
    consult.B_Localiza->setEnabled(false);
    consult.Panel_ToolBar->grab().save(shotPath(QStringLiteral("TF_Consult_Form5_toolbar_disabled")));
}

TEST(BaseForms, EnterMovesToTheNextControlExceptInTextBoxesAndClassicGrids)
{
    SmallForm form;
    showActive(&form);

    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_TRUE(form.number->hasFocus());
    // Return and the keypad's Enter are different key codes in Qt, so each gets a step of its own.
    QTest::keyClick(form.number, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form.memo->hasFocus());

    // The text box takes Enter as a new line.
    QTest::keyClicks(form.memo, QStringLiteral("a"));
    QTest::keyClick(form.memo, Qt::Key_Return);
    EXPECT_TRUE(form.memo->hasFocus());
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("a\n"));

    // The classic grid moves its current column and wraps to the first.
    form.classicGrid->setFocus();
    // From row 1, column 0 of three columns, the three presses give columns 1, 2 and 0. The row
    // stays 1 throughout: wrapping does not move on to another row.
    form.classicGrid->setCurrentIndex(form.model.index(1, 0));
    for (int expected : {1, 2, 0}) {
        QTest::keyClick(form.classicGrid, Qt::Key_Return);
        EXPECT_TRUE(form.classicGrid->hasFocus());
        EXPECT_EQ(form.classicGrid->currentIndex(), form.model.index(1, expected));
    }

    // A grid of rows is left like any other control.
    form.rowGrid->setFocus();
    QTest::keyClick(form.rowGrid, Qt::Key_Return);
    EXPECT_TRUE(form.last->hasFocus());

    // Keys other than Enter reach the control.
    QTest::keyClick(form.last, Qt::Key_X);
    EXPECT_EQ(form.last->text(), QStringLiteral("x"));
}

TEST(BaseForms, EscapeAndTheExitButtonClose)
{
    // Modal: Escape anywhere on the form ends the modal run.
    {
        SmallForm form;
        // exec() blocks, so the key press is queued first and fires inside the modal event loop.
        // If Escape did not end that loop, exec() would not return.
        QTimer::singleShot(0, &form, [&] {
            form.first->setFocus();
            QTest::keyClick(form.first, Qt::Key_Escape);
        });
        form.exec();
        EXPECT_FALSE(form.isVisible());
    }
    // Modeless: the exit button and the Escape item close the window.
    {
        SmallForm form;
        showActive(&form);
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        // The same local form is shown again after each close, so closing must hide it and not
        // delete it.
        showActive(&form);
        form.memo->setFocus();
        // The focus is in the text box here, so this also shows that the box does not keep Escape
        // for itself.
        QTest::keyClick(form.memo, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        // A disabled item leaves Escape alone.
        showActive(&form);
        form.Sair1->setEnabled(false);
        form.first->setFocus();
        QTest::keyClick(form.first, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
    }
    // The root form has no exit item: Escape does not close it.
    {
        TF_Global_Form5 global;
        showActive(&global);
        QTest::keyClick(&global, Qt::Key_Escape);
        EXPECT_TRUE(global.isVisible());
    }
}

TEST(BaseForms, SearchButtonLetsTheFocusedFieldLeaveFirst)
{
    BrazilianSeparators separators;
    SearchScreen screen;
    showActive(&screen);
    screen.NumEdit2->setFocus();
    QTest::keyClicks(screen.NumEdit2, QStringLiteral("15"));
    // The tool bar buttons have the NoFocus policy, so a click does not move the focus by itself.
    // The exit entry ahead of "search" shows that the focus is taken away on purpose before the
    // search.
    QTest::mouseClick(screen.B_Localiza, Qt::LeftButton);
    EXPECT_EQ(screen.events, (QStringList{QStringLiteral("NumEdit2Exit"), QStringLiteral("search")}));
    EXPECT_FALSE(screen.NumEdit2->hasFocus());

    // Its accelerator, Alt+L, searches at once; not while it is disabled.
    screen.events.clear();
    screen.other->setFocus();
    // The focus starts in the other field, so no exit of NumEdit2 belongs in the list.
    QTest::keyClick(screen.other, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(screen.events, QStringList{QStringLiteral("search")});
    screen.B_Localiza->setEnabled(false);
    QTest::keyClick(screen.other, Qt::Key_L, Qt::AltModifier);
    // The list was not cleared after the previous press, so its single entry is the earlier search
    // and the disabled button added none.
    EXPECT_EQ(screen.events, QStringList{QStringLiteral("search")});
    screen.B_Localiza->setEnabled(true);

    // Out of range, the field keeps the focus and says so before the search.
    screen.events.clear();
    screen.NumEdit2->setMinValue(1);
    screen.NumEdit2->setMaxValue(10);
    screen.NumEdit2->setFocus();
    // The field already has the focus when it gets 15, outside 1 to 10, so the range is tested
    // when the click tries to take the focus away.
    screen.NumEdit2->setValue(15);
    // Read after setValue, so the difference of 1 belongs to the click.
    const quint64 beeps = tavro::ui::beepCount();
    QTest::mouseClick(screen.B_Localiza, Qt::LeftButton);
    // There is no exit entry because the focus never left the field, yet the search still ran: the
    // refusal does not stop it.
    EXPECT_EQ(screen.events, QStringList{QStringLiteral("search")});
    EXPECT_EQ(tavro::ui::beepCount() - beeps, 1u);
    EXPECT_TRUE(screen.NumEdit2->hasFocus());
}

TEST(BaseForms, CreationLetsPendingMessagesRun)
{
    TF_Single_Form5* reference = nullptr;
    bool ran = false;
    // The test runs no event loop of its own, so the flag is set only if the calls below process
    // pending events.
    QTimer::singleShot(0, [&] { ran = true; });
    ModuleApplication app;
    app.createForm(reference);
    EXPECT_TRUE(ran);
}
