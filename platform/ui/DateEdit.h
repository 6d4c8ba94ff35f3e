#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace tavro::ui {

// A date field: masked keyboard input as dd/mm/yyyy and a drop-down
// calendar. Unlike QDateEdit it can hold no date at all (cleared or
// half-typed text), which the screens check before they search.
class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The typed date; invalid when the text is not a whole valid date.
    QDate date() const;
    bool hasDate() const { return date().isValid(); }
    void setDate(const QDate& date); // an invalid date clears the field
    void clear();

    // The text as shown, "dd/mm/yyyy" (blanks where nothing was typed).
    QString text() const;

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* dropButton() const { return m_button; }
    // The calendar of the drop-down, while it is shown; null otherwise.
    QCalendarWidget* calendar() const;

    // Opens the calendar under the field on the field's date (or today's).
    void showCalendar();

signals:
    // Focus came into the field / left it for another control of the window
    // (not for the calendar, another window or a menu).
    void OnEnter();
    void OnExit();
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickFromCalendar(const QDate& date);

    QLineEdit* m_edit;
    QToolButton* m_button;
    QPointer<QCalendarWidget> m_calendar; // null once the drop-down is gone
};

} // namespace tavro::ui
