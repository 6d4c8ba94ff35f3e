#include "platform/ui/DateEdit.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <functional>

namespace tavro::ui {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");

// Reports focus changes after the line edit has finished its own handling.
class DateLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(Qt::FocusReason)> focusIn;
    std::function<void(Qt::FocusReason)> focusOut;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (focusIn)
            focusIn(event->reason());
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (focusOut)
            focusOut(event->reason());
    }
};

// The calendar, a menu or another window took the focus: the user has not
// moved to another control.
bool leavesField(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QWidget(parent)
    , m_edit(new DateLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("edit"));
    // Blanks stand for what is still to be typed; the separators are fixed.
    m_edit->setInputMask(QStringLiteral("99/99/9999; "));
    layout->addWidget(m_edit, 1);

    m_button->setObjectName(QStringLiteral("dropButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    layout->addWidget(m_button);

    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_edit->installEventFilter(this);
    auto* edit = static_cast<DateLineEdit*>(m_edit);
    edit->focusIn = [this](Qt::FocusReason reason) {
        if (leavesField(reason))
            emit OnEnter();
    };
    edit->focusOut = [this](Qt::FocusReason reason) {
        if (leavesField(reason) && !m_calendar)
            emit OnExit();
    };
    connect(m_button, &QToolButton::clicked, this, [this] { showCalendar(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::date() const
{
    return QDate::fromString(m_edit->text(), kFormat);
}

void DateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        m_edit->setText(date.toString(kFormat));
    else
        m_edit->clear();
}

void DateEdit::clear()
{
    m_edit->clear();
}

QCalendarWidget* DateEdit::calendar() const
{
    return m_calendar;
}

QString DateEdit::text() const
{
    return m_edit->displayText();
}

void DateEdit::showCalendar()
{
    if (m_calendar)
        return;
    m_edit->setFocus(Qt::OtherFocusReason);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->setAttribute(Qt::WA_DeleteOnClose);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    // A pop-up window takes the application's locale, not its field's: month
    // and day names and the first day of the week follow the window the
    // field is in. Set before the date, which the week layout places.
    m_calendar->setLocale(locale());
    m_calendar->setSelectedDate(hasDate() ? date() : QDate::currentDate());
    m_calendar->setGridVisible(true);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pickFromCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pickFromCalendar);

    const QSize size = m_calendar->sizeHint();
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (below.y() + size.height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        below.setX(qBound(area.left(), below.x(), qMax(area.left(), area.right() - size.width())));
    }
    m_calendar->move(below);
    m_calendar->resize(size);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pickFromCalendar(const QDate& date)
{
    setDate(date);
    if (m_calendar)
        m_calendar->close();
    m_edit->setFocus(Qt::PopupFocusReason);
    m_edit->selectAll();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // F4 or Alt+Down opens the calendar, as in the suite's date fields.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavro::ui
