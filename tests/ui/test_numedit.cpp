// The numeric edit: key filter, parsing, range check and unfocused painting,
// driven through real key events on a shown, focused control.

#include "platform/ui/NumEdit.h"
#include "tests/common/WidgetTestSupport.h"
#include "platform/ui/Beep.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A window with the edit under test and a second control to move to.
struct EditWindow {
    QWidget window;
    TNumEdit* edit;
    QLineEdit* other;

    EditWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        // The child widgets are owned by the window and go with it, so the struct needs no
        // destructor.
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        // Wide enough for the short texts of the key table, since the field also refuses digits
        // once its width is full.
        edit->setFixedWidth(160);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("Other"));
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(220, 90);
        showActive(&window);
        // Focus is given last, because a widget can hold it only in a shown, active window.
        edit->setFocus(Qt::OtherFocusReason);
    }
};

struct KeyCase {
    const char* text;
    int caret;         // caret, or selection start when selLength > 0
    int selLength;
    int decimals;
    Qt::Key key;
    // When set, this is what gets sent and the key beside it is not used.
    char character;    // 0: the key types no character of its own
    const char* expectedText;
    int expectedCaret;
    bool beeps;
};

void press(QWidget* w, const KeyCase& c)
{
    if (c.character)
        QTest::keyClick(w, c.character);
    else
        QTest::keyClick(w, c.key);
}

} // namespace

TEST(NumEditKeys, KeyTableWithCommaAsDecimalSeparator)
{
    // Makes the comma the decimal mark and the full stop the grouping mark. Declared ahead of the
    // window so that it stays in place for the whole life of the edit.
    BrazilianSeparators separators;
    EditWindow w;
    ASSERT_TRUE(w.edit->hasFocus());

    // Caret positions count the characters to the left. In the first row the caret stands between
    // 3 and 4; the 5 goes in, the 4 drops off the end, and "12,35" is left with the caret at 5. In
    // the row with "123456" and caret 1, the digits after the caret are cut to 23 before the comma
    // goes in, giving "1,23".
    const KeyCase cases[] = {
        // The last decimal makes room for a digit typed before it; at the end it beeps.
        {"12,34", 4, 0, 2, Qt::Key_5, '5', "12,35", 5, false},
        {"12,34", 5, 0, 2, Qt::Key_5, '5', "12,34", 5, true},
        {"12,3", 4, 0, 2, Qt::Key_4, '4', "12,34", 5, false},
        {"12,34", 1, 0, 2, Qt::Key_9, '9', "192,34", 2, false},
        // Backspace is never limited.
        {"12,34", 5, 0, 2, Qt::Key_Backspace, 0, "12,3", 4, false},
        {"12,34", 4, 0, 2, Qt::Key_Backspace, 0, "12,4", 3, false},
        // No separator without decimals, whichever key types it.
        {"12", 2, 0, 0, Qt::Key_Comma, ',', "12", 2, true},
        {"12", 2, 0, 0, Qt::Key_Period, '.', "12", 2, true},
        // A full stop types the decimal separator.
        {"12", 2, 0, 2, Qt::Key_Period, '.', "12,", 3, false},
        // A separator before the last two digits cuts the text first.
        {"123456", 1, 0, 2, Qt::Key_Comma, ',', "1,23", 2, false},
        // A second separator moves the caret after the first one.
        {"12,34", 1, 0, 2, Qt::Key_Comma, ',', "12,34", 3, false},
        {"12,34", 0, 5, 2, Qt::Key_Comma, ',', ",", 1, false},
        // The minus toggles the sign and keeps the caret by the digits.
        {"1,50", 2, 0, 2, Qt::Key_Minus, '-', "-1,50", 3, false},
        {"-1,50", 3, 0, 2, Qt::Key_Minus, '-', "1,50", 2, false},
        {"1,50", 0, 0, 2, Qt::Key_Minus, '-', "-1,50", 1, false},
        {"0", 1, 0, 2, Qt::Key_Minus, '-', "0", 1, false},
        {"", 0, 0, 2, Qt::Key_Minus, '-', "-", 1, false},
        {"12,34", 0, 5, 2, Qt::Key_Minus, '-', "-", 1, false},
        // Nothing goes in front of the minus, unless something is selected.
        {"-5", 0, 0, 2, Qt::Key_7, '7', "-5", 0, true},
        {"-5", 0, 1, 2, Qt::Key_7, '7', "75", 1, false},
        {"-12", 2, 0, 2, Qt::Key_5, '5', "-152", 3, false},
        // Letters and other control characters beep; moving keys pass.
        {"12", 2, 0, 2, Qt::Key_A, 'a', "12", 2, true},
        {"12", 2, 0, 2, Qt::Key_Return, 0, "12", 2, true},
        {"12", 2, 0, 2, Qt::Key_Left, 0, "12", 1, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("text '%1' caret %2 sel %3 key %4")
                         .arg(QString::fromLatin1(c.text))
                         .arg(c.caret)
                         .arg(c.selLength)
                         .arg(c.character ? QString(QLatin1Char(c.character)) : QString::number(c.key))
                         .toStdString());
        // Decimals come before the text, because setDecimals rewrites the text and would spoil the
        // row's starting value.
        w.edit->setDecimals(c.decimals);
        w.edit->setText(QString::fromLatin1(c.text));
        // setSelection leaves the caret at the end of the selection, while setCursorPosition drops
        // any selection left by the row before.
        if (c.selLength > 0)
            w.edit->setSelection(c.caret, c.selLength);
        else
            w.edit->setCursorPosition(c.caret);
        // The counter keeps running across rows and tests, so only the difference means anything.
        const quint64 beeps = tavro::ui::beepCount();
        press(w.edit, c);
        EXPECT_EQ(w.edit->text(), QString::fromLatin1(c.expectedText));
        EXPECT_EQ(w.edit->cursorPosition(), c.expectedCaret);
        EXPECT_EQ(tavro::ui::beepCount() - beeps, c.beeps ? 1u : 0u);
    }
}

TEST(NumEditKeys, TypingStopsWhenTheTextFillsTheField)
{
    BrazilianSeparators separators;
    EditWindow w;
    w.edit->setFixedWidth(60);
    w.edit->setDecimals(0);
    // setDecimals(0) has just turned the empty text into "0", which would take the room of one
    // digit.
    w.edit->setText(QString());
    const quint64 beeps = tavro::ui::beepCount();
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(w.edit, '8');
    // How many digits fit depends on the font, so only loose bounds are checked.
    EXPECT_GT(w.edit->text().size(), 3);
    EXPECT_LT(w.edit->text().size(), 30);
    // Each refused key beeps exactly once: if 7 digits fit, the other 23 presses make 23 beeps.
    EXPECT_EQ(tavro::ui::beepCount() - beeps, static_cast<quint64>(30 - w.edit->text().size()));
}

TEST(NumEditValue, ParsesTheTextLeniently)
{
    BrazilianSeparators separators;
    // Unusable characters are skipped rather than ending the number. The grouping stop in
    // "1.234,56" is dropped, the second comma in "12,3,4" is ignored to give 12.34, and "a1b2"
    // reads as 12. A minus counts only in front, so "7-" is 7, and a text without digits is 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56}, {"12,3,4", 12.34}, {",5", 0.5}, {"-", 0}, {"", 0},
        {"-7", -7},            {"7-", 7},         {"12,", 12}, {"a1b2", 12},
    };
    TNumEdit edit;
    for (const auto& c : cases) {
        // setText does not pass through the key filter, so texts that could not be typed still
        // reach the parser.
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit.value(), c.value) << c.text;
    }
    // A text equal to the control's own name reads as 0, not as its digits.
    edit.setObjectName(QStringLiteral("NumEdit12"));
    edit.setText(QStringLiteral("NumEdit12"));
    EXPECT_EQ(edit.value(), 0);
}

TEST(NumEditValue, SettersRewriteTheTextInFixedNotation)
{
    BrazilianSeparators separators;
    TNumEdit edit;
    // A form setting Decimals while loading finds an empty text.
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    edit.setDecimals(2);
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));

    // The text carries no grouping marks even though showSeparator is on, as checked at the end;
    // they appear only when the unfocused field is painted.
    edit.setValue(1234567.891);
    EXPECT_EQ(edit.text(), QStringLiteral("1234567,89"));
    // The nearest double to 2.675 lies slightly below it, so rounding its exact binary value would
    // give 2,67. The setter has to round the decimal number as written.
    edit.setValue(2.675);
    EXPECT_EQ(edit.text(), QStringLiteral("2,68"));
    edit.setValue(-0.5);
    EXPECT_EQ(edit.text(), QStringLiteral("-0,50"));
    // Halves round away from zero, so -0.5 becomes -1.
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("-1"));
    // The value is read back from the text, so the half lost in the step above does not return:
    // the result is -1,000 and not -0,500.
    edit.setDecimals(3);
    EXPECT_EQ(edit.text(), QStringLiteral("-1,000"));

    // The mask strips the vertical alignment bits, leaving only the horizontal side to compare.
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(edit.showSeparator());
}

TEST(NumEditFocus, FocusRewritesTheTextAndSelectsIt)
{
    BrazilianSeparators separators;
    EditWindow w;
    w.other->setFocus(Qt::TabFocusReason);
    w.edit->setValue(1234567.891);
    // Set while the field has no focus, so the grouping marks stay in the text until entering the
    // field parses and rewrites it.
    w.edit->setText(QStringLiteral("1.234.567,89"));
    QSignalSpy entered(w.edit, &TNumEdit::OnEnter);
    // Shift+Tab reaches a widget as Backtab with Shift held. It moves back from the second control
    // to the edit, which was created before it.
    QTest::keyClick(w.other, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->text(), QStringLiteral("1234567,89"));
    EXPECT_EQ(w.edit->selectedText(), w.edit->text());
    EXPECT_EQ(entered.count(), 1);

    // A click into the unfocused field selects everything too.
    w.other->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(10, w.edit->height() / 2));
    ASSERT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->selectedText(), w.edit->text());
    // A click while focused only moves the caret.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 6, w.edit->height() / 2));
    EXPECT_FALSE(w.edit->hasSelectedText());
}

TEST(NumEditFocus, RangeCheckKeepsTheFocus)
{
    BrazilianSeparators separators;
    // Both limits belong to the range, so 1 and 10 may leave while 10,5 may not. Two zeros mean no
    // limit, which lets -99 out. A single zero still counts as a limit: with minimum 5 and maximum
    // 0 even 5 is refused, being above the maximum.
    const struct {
        double minValue, maxValue;
        const char* text;
        bool leaves;
    } cases[] = {
        {1, 10, "0", false},  {1, 10, "11", false}, {1, 10, "1", true},  {1, 10, "10", true},
        {5, 0, "5", false},   {0, 0, "-99", true},  {1, 10, "10,5", false},
    };
    // Each row runs twice, because a connected handler takes the place of the beep.
    for (bool handled : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (handled ? " with handler" : " without handler"));
            // A fresh window for each row, since a refused exit leaves the focus in the edit and
            // the handler of one row must not fire in the next.
            EditWindow w;
            w.edit->setMinValue(c.minValue);
            w.edit->setMaxValue(c.maxValue);
            QSignalSpy exited(w.edit, &TNumEdit::OnExit);
            int outOfRange = 0;
            if (handled) {
                QObject::connect(w.edit, &TNumEdit::OnOutOfRange, w.edit, [&](TNumEdit* sender) {
                    EXPECT_EQ(sender, w.edit);
                    ++outOfRange;
                });
            }
            w.edit->setText(QString::fromLatin1(c.text));
            const quint64 beeps = tavro::ui::beepCount();
            QTest::keyClick(w.edit, Qt::Key_Tab);
            EXPECT_EQ(w.other->hasFocus(), c.leaves);
            EXPECT_EQ(w.edit->hasFocus(), !c.leaves);
            EXPECT_EQ(exited.count(), c.leaves ? 1 : 0);
            // A refusal gives exactly one sign: the signal's handler runs once and nothing beeps,
            // or there is no handler and one beep sounds.
            EXPECT_EQ(outOfRange, handled && !c.leaves ? 1 : 0);
            EXPECT_EQ(tavro::ui::beepCount() - beeps, !handled && !c.leaves ? 1u : 0u);
            if (!c.leaves) {
                // After a refusal the whole text is selected, so the next key typed replaces it.
                EXPECT_EQ(w.edit->selectedText(), w.edit->text());
            }
        }
    }
}

// The painting is checked against a plain QLineEdit holding the expected text, with the same size,
// alignment and enabled state. The two pictures must match pixel for pixel, which avoids stored
// images that would depend on fonts and style.
TEST(NumEditPaint, UnfocusedFieldDrawsTheFormattedValue)
{
    BrazilianSeparators separators;
    const struct {
        bool showSeparator;
        Qt::Alignment alignment;
        bool enabled;
        const char* shown;
    } cases[] = {
        {true, Qt::AlignRight, true, "1.234.567,89"},
        {false, Qt::AlignRight, true, "1234567,89"},
        {true, Qt::AlignLeft, true, "1.234.567,89"},
        {true, Qt::AlignHCenter, true, "1.234.567,89"},
        {true, Qt::AlignRight, false, "1.234.567,89"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " alignment " + std::to_string(int(c.alignment)));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new TNumEdit(&window);
        auto* reference = new QLineEdit(&window);
        auto* focus = new QLineEdit(&window);
        // The cast gives both list entries one type; without it the loop could not deduce the
        // list's element type.
        for (QLineEdit* e : {static_cast<QLineEdit*>(edit), reference}) {
            e->setFixedSize(150, 24);
            layout->addWidget(e);
        }
        layout->addWidget(focus);
        edit->setShowSeparator(c.showSeparator);
        edit->setAlignment(c.alignment);
        edit->setValue(1234567.891);
        edit->setEnabled(c.enabled);
        // The edit is given only a horizontal alignment, yet its text is expected to be drawn
        // centred vertically like the reference.
        reference->setAlignment(c.alignment | Qt::AlignVCenter);
        reference->setText(QString::fromLatin1(c.shown));
        reference->setEnabled(c.enabled);
        showActive(&window);
        // A third field takes the focus, so neither compared field shows a caret or focus frame
        // and the edit uses its unfocused painting.
        focus->setFocus();
        const QImage drawn = edit->grab().toImage();
        const QImage expected = reference->grab().toImage();
        // Saved ahead of the comparison, so the picture is there to look at when the check fails.
        drawn.save(shotPath(QStringLiteral("numedit_unfocused_%1_%2").arg(int(c.alignment)).arg(c.enabled)));
        EXPECT_EQ(drawn, expected);
    }
}
