// The error dialog and its exception translation on a real embedded
// database: the database's wording, the copied technical information, the
// accounting road's statements in order, and failures of the handling.

#include "forms/C_Form5.h"
#include "forms/U_Erro.h"
#include "tests/common/WidgetTestSupport.h"
#include "host/plantdb/PlantDb.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/RoutineRegistry.h"
#include "platform/types/Errors.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolBar.h"
#include "tests/db/TestDatabase.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <optional>

using namespace tavro::db;
using tavro::db::sqlite::RoutineRegistry;

namespace {

// The failure a statement raises in the database.
DatabaseError failureOf(const QString& statement)
{
    // Needs the connection Data_Base, so a TestDatabase must be alive. The exception is returned
    // as a copy, because the caught object ends with the handler.
    try {
        Query q(QStringLiteral("Data_Base"));
        q.sql().add(statement);
        q.open();
    } catch (const DatabaseError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value is still
    // returned, with an empty message.
    ADD_FAILURE() << "the statement did not fail";
    return DatabaseError(QString());
}

// Asks the database for the wording directly, so that the tests can compare the dialog with it and
// need not spell it out. The message is bound as a parameter, so quotes in it cannot break the
// statement. Needs the connection Data_Base.
QString wordingOf(const QString& message)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT tavro.pkg_erro.mensagem_erro(:m) FROM dual"));
    q.paramByName(QStringLiteral("m")).setAsString(message);
    q.open();
    return q.field(0).asString();
}

// What the dialog showed while it was up.
struct Seen {
    // These values are taken during the modal run, because the dialog is hidden again by the time
    // Translate returns.
    bool visible = false;
    QString memo;
    QString clipboard;
    bool focusOnMemo = false;
    // Whether the dialog was still visible after an Escape key press.
    bool stayedOnEscape = false;
};

// Looks at the error dialog once it is up, copies the technical information
// through its context menu, and closes it with Enter, as a user would.
ModalWatcher::Action lookAndClose(TF_Erro& dialog, QList<Seen>& seen, bool copy = true)
{
    // The dialog and the list are captured by reference, so both must outlive the watcher that
    // holds this action.
    return [&dialog, &seen, copy](QWidget* w) {
        // Another modal window is closed at once, so that it cannot block the test, and leaves no
        // entry in the list. The tests therefore check the size of the list before they read it.
        if (w != &dialog) {
            ModalWatcher::close(w);
            return;
        }
        Seen s;
        s.visible = dialog.isVisible();
        s.memo = dialog.Memo1->toPlainText();
        s.focusOnMemo = dialog.focusWidget() == dialog.Memo1;
        QTest::keyClick(dialog.Memo1, Qt::Key_Escape);
        s.stayedOnEscape = dialog.isVisible();
        if (copy) {
            // Emptied first, so that text left by an earlier dialog cannot pass for this one's
            // copy.
            QGuiApplication::clipboard()->clear();
            // A right click asks the text for its context menu.
            QWidget* viewport = dialog.Memo1->viewport();
            const QPoint at = viewport->rect().center();
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            // sendEvent returns only when the event has been handled, so the menu has to be still
            // open at that point for the next line to find it as the active popup.
            QApplication::sendEvent(viewport, &request);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_NE(menu, nullptr);
            // EXPECT_NE does not stop the function. The check avoids a null menu, and the steps
            // after it must still run to close the dialog.
            if (menu) {
                // The action's rectangle is in the menu's own coordinates, so its centre can be
                // clicked directly, as a user would choose the item.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(dialog.Copiarinformaestcnicas1).center());
            }
            s.clipboard = QGuiApplication::clipboard()->text();
        }
        seen.append(s);
        // This comes last because it ends the modal run and lets Translate return. Return is the
        // shortcut of Fechar1.
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
    };
}

// Replaces a server routine for one test and puts the engine's one back.
// The replacement is made from the original, so it may call it.
class RoutineOverride {
public:
    using Routine = RoutineRegistry::Routine;

    // The original is copied before install() replaces the entry. The callback gets that copy and
    // returns the routine to register, which may wrap the original or ignore it.
    RoutineOverride(const QString& name, bool procedure, const std::function<Routine(Routine original)>& replace)
        : m_name(name)
        , m_procedure(procedure)
    {
        RoutineRegistry& r = RoutineRegistry::instance();
        const Routine* original = procedure ? r.procedure(name) : r.function(name);
        EXPECT_NE(original, nullptr) << name.toStdString();
        if (original)
            m_original = *original;
        install(replace(m_original));
    }
    // The override lasts as long as the object, so the block around it decides which calls see the
    // replacement.
    ~RoutineOverride() { install(m_original); }

private:
    // Used both to replace and to restore. Procedures and functions are registered through
    // separate calls, so the flag given at construction must match the kind of routine.
    void install(Routine routine)
    {
        RoutineRegistry& r = RoutineRegistry::instance();
        if (m_procedure)
            r.addProcedure(m_name, std::move(routine));
        else
            r.addFunction(m_name, std::move(routine));
    }

    QString m_name;
    bool m_procedure;
    Routine m_original;
};

using Routine = RoutineOverride::Routine;
using tavro::db::sqlite::EmbeddedConnection;

// Registry names are written in upper case here, while wordingOf calls its routine in lower case
// in SQL.
const QString kGrava = QStringLiteral("TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
const QString kZera = QStringLiteral("TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");

} // namespace

TEST(ErrorDialog, ShowsTheDatabaseWordingAndCopiesTheFiveEntries)
{
    // Comes first because failureOf and wordingOf both query through the connection it provides.
    TestDatabase db;
    const DatabaseError failure = failureOf(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"));
    const QString raw = failure.message();
    const QString wording = wordingOf(raw);
    ASSERT_FALSE(wording.isEmpty());
    // If the wording equalled the raw message, the memo check below could not tell which of the
    // two the dialog shows.
    ASSERT_NE(wording, raw);

    TF_Erro dialog;
    QList<Seen> seen;
    {
        // The watcher must exist before Translate is called, since that call does not return until
        // the dialog is closed.
        ModalWatcher watcher(lookAndClose(dialog, seen));
        dialog.Translate(nullptr, failure);
        EXPECT_FALSE(dialog.isVisible());
    }
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_TRUE(seen[0].focusOnMemo);
    EXPECT_TRUE(seen[0].stayedOnEscape);
    EXPECT_EQ(seen[0].memo, wording);
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
    // Five entries, each ended by CR LF: a heading, the wording, an empty line, the second heading
    // and the raw message. The wording is inserted unchanged, which fits a text without line
    // breaks of its own; the next test covers those.
    EXPECT_EQ(seen[0].clipboard, QStringLiteral("****** Mensagem Exibida ******\r\n") + wording
                                     + QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + raw
                                     + QStringLiteral("\r\n"));
    dialog.grab().save(shotPath(QStringLiteral("TF_Erro")));
}

TEST(ErrorDialog, WordingLineBreaksAndANullWording)
{
    TestDatabase db;
    TF_Erro dialog;
    QList<Seen> seen;
    ModalWatcher watcher(lookAndClose(dialog, seen));

    // Two failures in a row: the second one's texts only, line breaks as CR LF.
    {
        // false registers a function, not a procedure. The replacement puts its argument into the
        // wording, so the text shows which message the dialog asked about.
        RoutineOverride wording(QStringLiteral("TAVRO.PKG_ERRO.MENSAGEM_ERRO"), false, [](Routine) -> Routine {
            return [](EmbeddedConnection&, const std::vector<Variant>& args) {
                return Variant::fromString(QStringLiteral("Linha 1\nLinha 2 de ") + args[0].toString());
            };
        });
        dialog.Translate(nullptr, Error(QStringLiteral("primeira")));
        dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20001: segunda")));
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].memo, QStringLiteral("Linha 1\nLinha 2 de ORA-20001: segunda"));
    // The memo holds a bare LF between the two lines, the clipboard CR LF. Nothing of "primeira"
    // may remain from the first failure.
    EXPECT_EQ(seen[1].clipboard, QStringLiteral("****** Mensagem Exibida ******\r\nLinha 1\r\nLinha 2 de ORA-20001: segunda\r\n"
                                                "\r\n****** Mensagem Técnica ******\r\nORA-20001: segunda\r\n"));

    // A NULL wording: an empty text area, the raw message still copied.
    {
        // The earlier override has ended with its block, so this one starts again from the
        // engine's own routine.
        RoutineOverride wording(QStringLiteral("TAVRO.PKG_ERRO.MENSAGEM_ERRO"), false, [](Routine) -> Routine {
            return [](EmbeddedConnection&, const std::vector<Variant>&) { return Variant::null(); };
        });
        dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-01400: valor nulo")));
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[2].memo, QString());
    // The empty wording keeps its entry, so three CR LF follow each other: the end of the heading,
    // the empty wording and the separating line.
    EXPECT_EQ(seen[2].clipboard, QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                                                "****** Mensagem Técnica ******\r\nORA-01400: valor nulo\r\n"));
}

TEST(ErrorDialog, LayoutAsDrawn)
{
    TF_Erro dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("F_Erro"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(dialog.size(), QSize(479, 208));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.Image2->geometry(), QRect(164, 14, 53, 57));
    EXPECT_EQ(dialog.Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    EXPECT_EQ(dialog.Memo1->palette().color(QPalette::Text), tavro::ui::navy());
    EXPECT_EQ(dialog.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(dialog.SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.SpeedButton1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog.SpeedButton1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(dialog.Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(dialog.Fechar1->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(dialog.Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
    // The picture is one pixel taller than the dialog, 209 against 208.
    EXPECT_EQ(TF_Erro::backgroundPicture().size(), QSize(479, 209));
    const QImage icon = TF_Erro::exclamationPicture().toImage();
    EXPECT_EQ(icon.size(), QSize(48, 49));
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0); // drawn transparent
    EXPECT_EQ(icon.pixelColor(24, 20), QColor(Qt::white));

    // The OK button closes it too.
    bool closedByOk = false;
    // Visibility is read right after the click, inside the modal run, so it shows that the button
    // itself closed the dialog.
    ModalWatcher watcher([&](QWidget* w) {
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        closedByOk = !w->isVisible();
    });
    // The layout checks above need no database. It is created here for the wording lookup in
    // Translate.
    TestDatabase db;
    dialog.Translate(nullptr, Error(QStringLiteral("Falha")));
    EXPECT_TRUE(closedByOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ErrorDialog, FailuresOfHandlersReachItThroughTheGuard)
{
    TestDatabase db;
    TF_Erro dialog;
    // The handler is global and refers to the local dialog, so it is removed again below, before
    // the dialog goes out of scope.
    tavro::ui::setExceptionHandler([&](QObject* sender, const std::exception& e) { dialog.Translate(sender, e); });
    TF_Single_Form5 form;
    QStringList clicked;
    tavro::ui::connectGuarded(form.B_Sair, &QAbstractButton::clicked, &form, [&] {
        clicked.append(QStringLiteral("click"));
        // The first click ends here with Abort. The second goes on to a query on a column that
        // does not exist, which raises a database error.
        if (clicked.size() == 1)
            throw Abort();
        Query q(QStringLiteral("Data_Base"));
        q.sql().add(QStringLiteral("SELECT COLUNA_INEXISTENTE FROM DUAL"));
        q.open();
    });
    showActive(&form);
    QList<Seen> seen;
    {
        ModalWatcher watcher(lookAndClose(dialog, seen, false));
        QTest::mouseClick(form.B_Sair, Qt::LeftButton); // a silent abort: nothing shows
        EXPECT_EQ(watcher.count(), 0);
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        EXPECT_EQ(watcher.count(), 1);
    }
    tavro::ui::setExceptionHandler({});
    ASSERT_EQ(seen.size(), 1);
    // The handler was given the exception from the slot, so its raw message, with the ORA- prefix,
    // is what the dialog kept. The expected wording is then fetched for that same message.
    EXPECT_TRUE(dialog.sMensagemTecnica.startsWith(QStringLiteral("ORA-")));
    EXPECT_EQ(seen[0].memo, wordingOf(dialog.sMensagemTecnica));
}

TEST(ErrorDialog, AFailingLookupShowsTheRawMessage)
{
    // No connection Data_Base: the wording cannot be fetched.
    TF_Erro dialog;
    QList<Seen> seen;
    ModalWatcher watcher(lookAndClose(dialog, seen));
    // Translate runs while another error is being handled, so a failure of its own lookup must not
    // escape from it.
    EXPECT_NO_THROW(dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-12541: sem listener"))));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].memo, QStringLiteral("ORA-12541: sem listener"));
    // The raw message comes first, followed by CR LF and some further text. The size check proves
    // that there is such text without fixing its words.
    EXPECT_TRUE(dialog.sMensagemTecnica.startsWith(QStringLiteral("ORA-12541: sem listener\r\n")));
    EXPECT_GT(dialog.sMensagemTecnica.size(), QStringLiteral("ORA-12541: sem listener\r\n").size());
}

// Fixture for messages that contain CTB_ONLINE. The routines, the list query and the window all
// write to one log, so a test can compare the whole sequence of events in one list.
class AccountingRoad : public ::testing::Test {
protected:
    AccountingRoad()
    {
        // The schema must exist before the fixture rows go in. The pending rows are counted here,
        // before Translate runs, as the number the list is expected to show.
        tavro::plantdb::createSchema(db.connection());
        tavro::plantdb::buildSmallFixture(db.connection());
        pending = db.connection().queryValue(QStringLiteral("SELECT COUNT(*) FROM TAVRO_FIS.INCONSISTENCIA_PENDENTE")).toInt();
    }
    ~AccountingRoad() override
    {
        // The factory captures this, so it is cleared before the fixture goes.
        TF_Erro::setInconsistencyWindowFactory({});
        // Windows the road disposed of go now, while the log they write to lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the table of recorded rows at the moment of the call. Tests use it both while the
    // window is up and after Translate has returned.
    int recorded()
    {
        return db.connection().queryValue(QStringLiteral("SELECT COUNT(*) FROM TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt();
    }

    // Records the two routines, and a row left after zera_inconsistencia so
    // that the block's DELETE shows it ran after it.
    std::unique_ptr<RoutineOverride> grava, zera;
    void recordRoutines()
    {
        // The inner lambda keeps its own copy of the original, because the parameter is gone once
        // the override is installed. The log entry is made before the original runs.
        grava = std::make_unique<RoutineOverride>(kGrava, true, [this](Routine original) -> Routine {
            return [this, original](EmbeddedConnection& c, const std::vector<Variant>& args) {
                log.append(QStringLiteral("grava"));
                return original(c, args);
            };
        });
        zera = std::make_unique<RoutineOverride>(kZera, true, [this](Routine original) -> Routine {
            return [this, original](EmbeddedConnection& c, const std::vector<Variant>& args) {
                log.append(QStringLiteral("zera"));
                // The original runs first and the extra row is inserted after it. A final count of
                // 0 can then come only from a DELETE that runs later.
                const Variant result = original(c, args);
                c.execute(QStringLiteral("INSERT INTO TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE) "
                                         "VALUES (1, 1)"),
                          {});
                return result;
            };
        });
    }

    // A list window that tells when its query opens and how many rows it has.
    void recordingWindow()
    {
        // The query gets its statement but is not opened here, so a "list" entry in the log means
        // that Translate opened it. It is a child of the window and is deleted with it.
        TF_Erro::setInconsistencyWindowFactory([this] {
            auto* window = new QDialog();
            window->setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
            auto* list = new Query(QStringLiteral("Data_Base"), window);
            list->setObjectName(QStringLiteral("Q_Inconsistencia"));
            list->sql().add(QStringLiteral("SELECT i.*, substr(i.descricao_erro, 1, 250) descricao"));
            list->sql().add(QStringLiteral("FROM tavro_fis.inconsistencia_contabilizacao i ORDER BY i.data, i.especie"));
            QObject::connect(list, &Query::afterOpen, [this, list] {
                log.append(QStringLiteral("list %1").arg(list->recordCount()));
            });
            // Writes to the fixture's log on destruction, which is why the destructor runs the
            // deferred deletions while the log still exists.
            QObject::connect(window, &QObject::destroyed, [this] { log.append(QStringLiteral("window gone")); });
            return window;
        });
    }

    TestDatabase db;
    int pending = 0;
    QStringList log;
};

TEST_F(AccountingRoad, RecordsListsAndClearsInThatOrder)
{
    // With no pending rows, a list that was filled and one that stayed empty would look the same.
    ASSERT_GT(pending, 0);
    recordRoutines();
    recordingWindow();
    TF_Erro dialog;
    // Known texts are set first, so that the checks at the end can show that this road leaves them
    // untouched.
    dialog.Memo1->setPlainText(QStringLiteral("anterior"));
    dialog.sMensagemTecnica = QStringLiteral("anterior técnica");
    // Counts the rows while the window is up: they must still be there for the user to see, and
    // may be cleared only afterwards.
    ModalWatcher watcher([&](QWidget* w) {
        log.append(QStringLiteral("shown %1 with %2 recorded").arg(w->objectName()).arg(recorded()));
        ModalWatcher::close(w);
    });
    dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento inconsistente")));
    // "window gone" is missing from this list, so the window still exists when Translate returns.
    EXPECT_EQ(log, (QStringList{QStringLiteral("grava"), QStringLiteral("list %1").arg(pending),
                                QStringLiteral("shown F_ProcessarContabilizacaoInconsistencia with %1 recorded").arg(pending),
                                QStringLiteral("zera")}));
    // The row added after zera is gone too, so the DELETE ran after that routine.
    EXPECT_EQ(recorded(), 0);
    // The window goes once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log.last(), QStringLiteral("window gone"));
    // The error dialog never showed, and kept its texts.
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("anterior"));
    EXPECT_EQ(dialog.sMensagemTecnica, QStringLiteral("anterior técnica"));
}

TEST_F(AccountingRoad, NothingRecordedShowsNothing)
{
    // With nothing pending, the query still opens, with "list 0", and the clearing still runs, but
    // no window is shown. The message is a plain Error with the marker at its end, so neither the
    // type nor the position matters here.
    db.exec({"DELETE TAVRO_FIS.INCONSISTENCIA_PENDENTE"});
    recordRoutines();
    recordingWindow();
    TF_Erro dialog;
    ModalWatcher watcher;
    dialog.Translate(nullptr, Error(QStringLiteral("Falha CTB_ONLINE")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("grava"), QStringLiteral("list 0"), QStringLiteral("zera")}));
    EXPECT_EQ(watcher.count(), 0);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(AccountingRoad, TheMarkerIsMatchedWithItsCase)
{
    // The routines are wrapped just to prove that they are not called: the log stays empty and the
    // ordinary dialog appears.
    recordRoutines();
    TF_Erro dialog;
    QList<Seen> seen;
    ModalWatcher watcher(lookAndClose(dialog, seen, false));
    dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20100: ctb_online em minúsculas")));
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(dialog.sMensagemTecnica, QStringLiteral("ORA-20100: ctb_online em minúsculas"));
}

TEST_F(AccountingRoad, TheBuiltInListShowsTheRecordedRows)
{
    TF_Erro dialog;
    // -1 tells a query that was not found from one that returned no rows. No factory is set in
    // this test, so Translate uses its own window.
    int rows = -1;
    QString title;
    ModalWatcher watcher([&](QWidget* w) {
        title = w->windowTitle();
        if (auto* list = w->findChild<Query*>(QStringLiteral("Q_Inconsistencia")))
            rows = list->recordCount();
        w->grab().save(shotPath(QStringLiteral("inconsistency_list_builtin")));
        ModalWatcher::close(w);
    });
    dialog.Translate(nullptr, Error(QStringLiteral("CTB_ONLINE")));
    EXPECT_EQ(title, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(rows, pending);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(AccountingRoad, AFailingBlockShowsTheRawMessageInTheDialog)
{
    // Without its table the block fails, although the connection still works. The dialog then
    // shows the raw message, and Translate must not throw.
    db.exec({"DROP TABLE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO"});
    TF_Erro dialog;
    QList<Seen> seen;
    ModalWatcher watcher(lookAndClose(dialog, seen, false));
    EXPECT_NO_THROW(dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: falhou"))));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].memo, QStringLiteral("ORA-20100: CTB_ONLINE: falhou"));
}
