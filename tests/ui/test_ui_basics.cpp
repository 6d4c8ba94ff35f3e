// The ui basics the forms stand on: the event guard, context-menu shortcuts
// scoped to their control, the busy cursor and the message box.

#include "tests/common/WidgetTestSupport.h"
#include "platform/types/Errors.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScopedShortcuts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

using tavro::db::Abort;
using tavro::db::DatabaseError;

namespace {

// Records what reaches the application-wide handler for one test.
class HandlerProbe {
public:
    // The handler is application-wide and captures this, so the probe has to outlive every guarded
    // call made while it is installed. Declare it before the widgets whose signals may reach it:
    // locals are destroyed in reverse order.
    HandlerProbe()
    {
        // Both lists are filled before the optional throw, so a test that makes the handler fail
        // can still check that it was called, and with what.
        tavro::ui::setExceptionHandler([this](QObject* sender, const std::exception& e) {
            senders.append(sender);
            messages.append(tavro::ui::exceptionMessage(e));
            if (rethrow)
                throw std::runtime_error("the handler failed too");
        });
    }
    // Installs an empty handler instead of restoring an earlier one. Two probes alive at once
    // would therefore not nest: the end of either leaves no handler at all.
    ~HandlerProbe() { tavro::ui::setExceptionHandler({}); }

    QList<QObject*> senders;
    QStringList messages;
    bool rethrow = false;
};

} // namespace

// Each row throws a different kind of failure through runGuarded. The int 42 shows that values
// outside std::exception are caught too and reach the handler as an exception with a generic text.
TEST(EventGuard, RoutesFailuresToTheHandlerAndDropsTheSilentAbort)
{
    QObject sender;
    const struct {
        const char* what;
        std::function<void()> body;
        const char* reaches; // null: nothing reaches the handler
    } cases[] = {
        {"database error", [] { throw DatabaseError(QStringLiteral("ORA-00942: tabela inexistente")); },
         "ORA-00942: tabela inexistente"},
        {"std exception", [] { throw std::runtime_error("falhou"); }, "falhou"},
        {"not a std exception", [] { throw 42; }, "Erro desconhecido."},
        {"silent abort", [] { throw Abort(); }, nullptr},
        {"no failure", [] {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Probe and watcher are new for each row, so the expected lists and counts hold for one
        // failure and nothing carries over from the row before.
        HandlerProbe probe;
        ModalWatcher watcher;
        const bool returned = tavro::ui::runGuarded(&sender, c.body);
        // Only a body that runs to its end yields true. A silent abort gives false although
        // nothing is reported, so a caller can still tell that the work was cut short.
        EXPECT_EQ(returned, std::string(c.what) == "no failure");
        if (c.reaches) {
            EXPECT_EQ(probe.messages, QStringList{QString::fromUtf8(c.reaches)});
            EXPECT_EQ(probe.senders, QList<QObject*>{&sender});
        } else {
            EXPECT_TRUE(probe.messages.isEmpty());
        }
        // With a handler installed, reporting is left to it: no row may open a modal window as
        // well.
        EXPECT_EQ(watcher.count(), 0);
    }
}

TEST(EventGuard, WithoutHandlerAPlainMessageBoxSaysIt)
{
    // Clearing the handler here keeps the test independent of whatever ran before it.
    tavro::ui::setExceptionHandler({});
    ModalWatcher watcher;
    tavro::ui::runGuarded(nullptr, [] { throw DatabaseError(QStringLiteral("ORA-01017: senha inválida")); });
    ASSERT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.messages(), QStringList{QStringLiteral("ORA-01017: senha inválida")});
    // Abort stays silent on the default path too, so the count remains at the 1 left by the
    // database error.
    tavro::ui::runGuarded(nullptr, [] { throw Abort(); });
    EXPECT_EQ(watcher.count(), 1);
}

TEST(EventGuard, AFailingHandlerDoesNotLetTheFailureEscape)
{
    HandlerProbe probe;
    probe.rethrow = true;
    ModalWatcher watcher;
    EXPECT_NO_THROW(tavro::ui::runGuarded(nullptr, [] { throw DatabaseError(QStringLiteral("ORA-03113: fim do canal")); }));
    // One entry means the handler ran once and its own exception was not passed back to it, which
    // could otherwise repeat without end.
    EXPECT_EQ(probe.messages.size(), 1);
    // The raw message still reaches the user, in the default box.
    EXPECT_EQ(watcher.messages(), QStringList{QStringLiteral("ORA-03113: fim do canal")});
}

TEST(EventGuard, ConnectedHandlersRunGuardedWithTheSignalsArguments)
{
    HandlerProbe probe;
    QWidget window;
    auto* spin = new QSpinBox(&window);
    auto* button = new QPushButton(QStringLiteral("B"), &window);
    // A spin box starts with the range 0 to 99, so -1 can't come from the signal and shows that
    // the slot never ran.
    int seen = -1;
    tavro::ui::connectGuarded(spin, &QSpinBox::valueChanged, &window, [&](int value) {
        seen = value;
        throw DatabaseError(QStringLiteral("ORA-00001: chave duplicada"));
    });
    tavro::ui::connectGuarded(button, &QPushButton::clicked, &window, [] { throw Abort(); });
    window.show();
    // Going from 0 to 7 is a real change, so valueChanged is emitted, and the slot runs before
    // setValue returns. Setting 0 would emit nothing.
    spin->setValue(7);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(probe.messages, QStringList{QStringLiteral("ORA-00001: chave duplicada")});
    // The reported sender is the emitting spin box, not the context object window.
    EXPECT_EQ(probe.senders, QList<QObject*>{spin});
    QTest::mouseClick(button, Qt::LeftButton);
    // The click adds no message: the count of 1 is still the one from the spin box.
    EXPECT_EQ(probe.messages.size(), 1);
}

TEST(ScopedShortcuts, NearestMenuWinsAndDisabledItemsDoNotAct)
{
    // window
    //   outer (menu A: Escape, F3, Return disabled)
    //     inner (menu B: Escape)
    //       innerEdit
    //     outerEdit
    //   looseEdit (no menu around it)
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outer = new QWidget(&window);
    auto* outerLayout = new QVBoxLayout(outer);
    // Scope follows this parent chain: innerEdit sits in inner, inner in outer, outer in window.
    // The layouts only place the widgets.
    auto* inner = new QWidget(outer);
    auto* innerLayout = new QVBoxLayout(inner);
    auto* innerEdit = new QLineEdit(inner);
    innerLayout->addWidget(innerEdit);
    auto* outerEdit = new QLineEdit(outer);
    outerLayout->addWidget(inner);
    outerLayout->addWidget(outerEdit);
    auto* looseEdit = new QLineEdit(&window);
    layout->addWidget(outer);
    layout->addWidget(looseEdit);
    innerEdit->setObjectName(QStringLiteral("innerEdit"));
    outerEdit->setObjectName(QStringLiteral("outerEdit"));
    looseEdit->setObjectName(QStringLiteral("looseEdit"));

    QStringList acted;
    // Both menus are children of window, which owns them. The area where their shortcuts act comes
    // from attachTo, not from this parent.
    auto* menuA = new tavro::ui::PopupMenu(QStringLiteral("A"), &window);
    QObject::connect(menuA->addItem(QStringLiteral("A_Esc"), QStringLiteral("Sair"), Qt::Key_Escape),
                     &QAction::triggered, [&] { acted.append("A_Esc"); });
    QObject::connect(menuA->addItem(QStringLiteral("A_F3"), QStringLiteral("Pesquisar"), Qt::Key_F3),
                     &QAction::triggered, [&] { acted.append("A_F3"); });
    QAction* disabled = menuA->addItem(QStringLiteral("A_Ok"), QStringLiteral("OK"), Qt::Key_Return);
    disabled->setEnabled(false);
    QObject::connect(disabled, &QAction::triggered, [&] { acted.append("A_Ok"); });
    menuA->attachTo(outer);
    auto* menuB = new tavro::ui::PopupMenu(QStringLiteral("B"), &window);
    QObject::connect(menuB->addItem(QStringLiteral("B_Esc"), QStringLiteral("Cancela"), Qt::Key_Escape),
                     &QAction::triggered, [&] { acted.append("B_Esc"); });
    menuB->attachTo(inner);
    // A widget has keyboard focus only in the active window, and the focus assertion in the loop
    // depends on that.
    showActive(&window);

    const struct {
        QLineEdit* focus;
        Qt::Key key;
        const char* acted; // "" when no item acts
    } cases[] = {
        {innerEdit, Qt::Key_Escape, "B_Esc"}, {outerEdit, Qt::Key_Escape, "A_Esc"},
        {innerEdit, Qt::Key_F3, "A_F3"},      {looseEdit, Qt::Key_Escape, ""},
        {looseEdit, Qt::Key_F3, ""},          {outerEdit, Qt::Key_Return, ""},
        {innerEdit, Qt::Key_Enter, ""},
    };
    // Escape in innerEdit matches both menus and must give B_Esc alone. F3 there is not in menu B,
    // so the search goes on outwards and gives A_F3. From looseEdit neither menu is reached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus->objectName().toStdString() + " key " + std::to_string(c.key));
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus());
        // The menu lambdas share this one list, so it is emptied before each key.
        acted.clear();
        // QLineEdit emits returnPressed for both Return and the keypad's Enter, so one signal
        // proves that the key got through to the edit.
        QSignalSpy returned(c.focus, &QLineEdit::returnPressed);
        QTest::keyClick(c.focus, c.key);
        // Comparing the whole list also catches a second item acting on the same key.
        EXPECT_EQ(acted, *c.acted ? QStringList{QString::fromLatin1(c.acted)} : QStringList{});
        // A disabled item leaves the key to the control.
        if (c.key == Qt::Key_Return || c.key == Qt::Key_Enter) {
            EXPECT_EQ(returned.count(), 1);
        }
    }
    EXPECT_EQ(tavro::ui::popupMenuOf(inner), menuB);
}

TEST(BusyCursor, RestoresTheCursorOnEveryPathAndNests)
{
    // Override cursors form a stack shared by the application. It has to be empty at the start, or
    // the null check at the end would mean nothing.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // Declared inside the try block so that unwinding destroys it before the catch body runs.
        tavro::ui::BusyCursor outer;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            tavro::ui::BusyCursor inner(Qt::BusyCursor);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        // Ending the inner scope removes just its own cursor, and the outer wait cursor shows
        // again.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw DatabaseError(QStringLiteral("ORA-00904: coluna inválida"));
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MessageBox, OneOkButtonAndTheIconAskedFor)
{
    const struct {
        tavro::ui::MessageIcon icon;
        QMessageBox::Icon shown;
    } cases[] = {
        {tavro::ui::MessageIcon::Warning, QMessageBox::Warning},
        {tavro::ui::MessageIcon::Information, QMessageBox::Information},
        {tavro::ui::MessageIcon::Error, QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        // The starting values differ from what is expected, so a box that was never inspected
        // fails the checks below.
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        ModalWatcher watcher([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            icon = box->icon();
            title = box->windowTitle();
            // The box is closed last, after its properties have been copied into the locals,
            // because they are checked once showMessage has returned.
            ModalWatcher::close(w);
        });
        tavro::ui::showMessage(QStringLiteral("Data inicial maior que a final."), c.icon, QStringLiteral("Aviso"));
        EXPECT_EQ(watcher.count(), 1);
        EXPECT_EQ(buttons, 1);
        EXPECT_EQ(icon, c.shown);
        EXPECT_EQ(title, QStringLiteral("Aviso"));
    }
}
