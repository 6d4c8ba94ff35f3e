// The filter widgets of the query screens: the date field, the lookup
// drop-down bound to a list and the radio group.

#include "tests/common/QtPrinters.h"
#include "tests/db/TestDatabase.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RadioGroup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using tavro::db::Query;
using tavro::db::Variant;
using tavro::ui::DateEdit;
using tavro::ui::LookupComboBox;
using tavro::ui::RadioGroup;

namespace {

// A window holding the widget under test and a second control to move to.
struct Window {
    // The tested widget is created with new and handed over here: adding it to the layout makes
    // this window its parent, so it is deleted with the window and tests never delete it
    // themselves.
    QWidget window;
    // Declared after the window, so it is destroyed first and detaches itself. In the other order
    // the window would try to delete this member as one of its children.
    QLineEdit other;
    explicit Window(QWidget* tested)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tested);
        layout->addWidget(&other);
        window.show();
        QApplication::setActiveWindow(&window);
        // Key presses and focus changes depend on an active window, so construction waits for
        // activation before a test sends any.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST(DateEdit, TypedDigitsFillTheMaskAndOnlyWholeDatesCount)
{
    struct Case {
        const char* typed;
        QDate expected; // invalid: no date
    };
    const Case cases[] = {
        {"15122026", QDate(2026, 12, 15)},
        {"29022028", QDate(2028, 2, 29)},
        {"29022027", QDate()}, // no such day
        {"3112", QDate()},     // half typed
        {"", QDate()},
    };
    auto* edit = new DateEdit;
    Window w(edit);
    // One field serves all the rows, so each begins with clear(). The click puts the caret
    // wherever the mouse lands; Home then brings it to the first mask position, so that the digits
    // of 15122026 fall into day, month and year in turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        QTest::mouseClick(edit->lineEdit(), Qt::LeftButton);
        QTest::keyClick(edit->lineEdit(), Qt::Key_Home);
        QTest::keyClicks(edit->lineEdit(), QString::fromLatin1(c.typed));
        // Two invalid QDate values compare equal, so for 29022027 this demands that date() return
        // no date at all rather than a neighbouring day.
        EXPECT_EQ(edit->date(), c.expected);
        EXPECT_EQ(edit->hasDate(), c.expected.isValid());
    }
    // Letters are refused by the mask.
    edit->clear();
    QTest::keyClick(edit->lineEdit(), Qt::Key_Home);
    // The refused letters must not advance the caret either: 0 and 1 then land in the day and give
    // "01/".
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("ab01"));
    EXPECT_TRUE(edit->text().startsWith(QStringLiteral("01/")));
}

TEST(DateEdit, TheCalendarPicksADateWithoutLeavingTheField)
{
    auto* edit = new DateEdit;
    Window w(edit);
    edit->setDate(QDate(2026, 11, 10));
    // Watches the whole visit, since opening the calendar takes the focus from the line edit and
    // must not count as an exit.
    QSignalSpy exits(edit, &DateEdit::OnExit);
    QTest::mouseClick(edit->lineEdit(), Qt::LeftButton);

    QTest::mouseClick(edit->dropButton(), Qt::LeftButton);
    QCalendarWidget* calendar = edit->calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 11, 10));
    calendar->setSelectedDate(QDate(2026, 11, 20));
    // The calendar is made of several child widgets, so Return goes to the one holding the focus,
    // or to the calendar itself when none does.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    QTest::qWait(20);

    EXPECT_EQ(edit->date(), QDate(2026, 11, 20));
    // The pointer is null again once the calendar has closed, so the one fetched above must not be
    // used from here on.
    EXPECT_EQ(edit->calendar(), nullptr);
    EXPECT_EQ(exits.count(), 0);

    // Moving to another control is leaving the field.
    QTest::mouseClick(&w.other, Qt::LeftButton);
    EXPECT_EQ(exits.count(), 1);
}

// Member order matters: the database is set up before the query and outlives it. The box belongs
// to the Window each test builds as a local, so it is gone before the query it is bound to. A test
// without a Window would have to delete the box itself.
class LookupComboBoxTest : public ::testing::Test {
protected:
    LookupComboBoxTest()
    {
        db.exec({"CREATE TABLE LISTA (ID NUMBER, NOME VARCHAR2(20))",
                 "INSERT INTO LISTA VALUES (0, '<Todas>')",
                 "INSERT INTO LISTA VALUES (1, 'UM')",
                 "INSERT INTO LISTA VALUES (2, 'DOIS')"});
        query.sql().add(QStringLiteral("SELECT ID, NOME FROM LISTA WHERE ID <= :MAXIMO ORDER BY ID"));
        // The limit of 2 lets through all three rows, whose IDs 0, 1 and 2 equal their zero-based
        // row numbers.
        query.paramByName(QStringLiteral("MAXIMO")).setAsInteger(2);
        box = new LookupComboBox;
        box->setListSource(&query, QStringLiteral("ID"), QStringLiteral("NOME"));
    }

    TestDatabase db;
    Query query{QStringLiteral("Data_Base")};
    LookupComboBox* box;
};

TEST_F(LookupComboBoxTest, TheKeyAndTheListsCurrentRowMoveTogether)
{
    Window w(box);
    EXPECT_EQ(box->count(), 0); // closed list, no items
    query.open();
    EXPECT_EQ(box->count(), 3);
    EXPECT_TRUE(box->keyValue().isNull());

    // The key is a double while later ones are integers; the match goes by value, so 2.0 finds ID
    // 2 in row 2.
    box->setKeyValue(Variant::fromDouble(2.0));
    EXPECT_EQ(box->currentText(), QStringLiteral("DOIS"));
    EXPECT_EQ(query.currentRow(), 2);

    // A key the list lacks shows nothing and leaves the list where it was;
    // the key itself stays.
    box->setKeyValue(Variant::fromInt32(7));
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(box->keyValue().toInt(), 7);
    EXPECT_EQ(query.currentRow(), 2);

    // Closed, nothing shows; reopened, the key shows again.
    box->setKeyValue(Variant::fromInt32(1));
    query.close();
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->keyValue().toInt(), 1);
    query.open();
    EXPECT_EQ(box->currentText(), QStringLiteral("UM"));
    // Opening the query again is enough: the box looks up its kept key 1 and moves the list to row
    // 1.
    EXPECT_EQ(query.currentRow(), 1);
}

TEST_F(LookupComboBoxTest, PickingWithTheMouseMovesTheListBeforeTheCloseUp)
{
    Window w(box);
    query.open();
    box->setKeyValue(Variant::fromInt32(0));
    int rowAtCloseUp = -1;
    int closeUps = 0;
    // Records the row at the moment of the signal. The list starts on row 0, so if it moved only
    // after the close-up, 0 would be stored here instead of 2.
    QObject::connect(box, &LookupComboBox::closeUp, [&] {
        ++closeUps;
        rowAtCloseUp = query.currentRow();
    });
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    QTest::qWait(20);
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(rowAtCloseUp, 2);
    EXPECT_EQ(box->keyValue().toInt(), 2);

    // Closed without a choice: still a close-up, nothing moves.
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::keyClick(view, Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(closeUps, 2);
    EXPECT_EQ(query.currentRow(), 2);
}

TEST(RadioGroup, ReportsOnlyAChangeMadeByTheUser)
{
    auto* group = new RadioGroup({QStringLiteral("Analítico"), QStringLiteral("Sintético")}, 2);
    Window w(group);
    group->setItemIndex(1);
    // Attached after setItemIndex, so the counts below cover the clicks alone.
    QSignalSpy clicked(group, &RadioGroup::itemClicked);
    QTest::mouseClick(group->button(1), Qt::LeftButton); // already chosen
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(group->button(0), Qt::LeftButton);
    // Stops the test on an empty spy, because the next line reads its first entry.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);
    EXPECT_EQ(group->itemIndex(), 0);
    // Side by side: two columns.
    EXPECT_EQ(group->button(0)->y(), group->button(1)->y());
    EXPECT_LT(group->button(0)->x(), group->button(1)->x());
}

} // namespace
