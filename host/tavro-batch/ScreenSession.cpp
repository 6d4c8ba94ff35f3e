#include "host/tavro-batch/ScreenSession.h"

#include "app/ModuleReferences.h"
#include "platform/ui/NumEdit.h"
#include "forms/U_Preview.h"
#include "host/common/HostSession.h"
#include "module/Lifecycle.h"
#include "platform/db/Database.h"
#include "platform/types/Errors.h"
#include "platform/types/Variant.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgressBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "screens/LastSearchFilters.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"
#include "screens/U_GraficoDesossa.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>

namespace tavro::batch {

using Screen = TF_ConsultaEntradaProducaoDesossa;

ScreenSession::ScreenSession(const Login& login)
    : m_login(login)
    , m_database(std::make_unique<db::Database>())
{
    ui::setMessageHandler([this](const QString& text, ui::MessageIcon, const QString&) { fail(text); });
    // A window that still comes up modally (one that does not go through the
    // message routine) would wait for ever.
    QObject::connect(&m_watch, &QTimer::timeout, [this] { closeModal(); });
    m_watch.start(50);

    try {
        m_database->setDatabaseName(QStringLiteral("TavroBatch"));
        host::openHostSession(*m_database, login.database, login.user, login.company, login.language);

        // Linked in rather than loaded: start-up and shut-down are ours to run.
        module::startUp();
        m_started = true;
        // Nobody is in front of the screen: long work runs without a box
        // (one would count as an unexpected window).
        ui::enableProgressBoxes(false);
        module::dbSync(nullptr, m_database->session(), nullptr);
        // Failures of the screen's handlers, which the module would show in
        // its error dialog.
        ui::setExceptionHandler([this](QObject*, const std::exception& error) { fail(ui::exceptionMessage(error)); });

        // A scheduled run starts from its own command line and leaves the
        // planner's remembered filters as they were.
        LastSearchFilters::setEnabled(false);
        module::openScreen(nullptr, 0); // modeless: shown at once, FormShow runs
        if (!login.paints && F_ConsultaEntradaProducaoDesossa)
            F_ConsultaEntradaProducaoDesossa->setUpdatesEnabled(false); // before its first paint
        drive::settle();
        if (!F_ConsultaEntradaProducaoDesossa)
            throw db::Error(QStringLiteral("A tela não foi criada."));
    } catch (...) {
        if (m_started) {
            module::libExit();
            module::shutDown();
        }
        ui::setMessageHandler({});
        throw;
    }
}

ScreenSession::~ScreenSession()
{
    if (m_started) {
        module::libExit();
        module::shutDown();
    }
    m_database->close();
    ui::setMessageHandler({});
}

Screen& ScreenSession::screen() const
{
    if (!F_ConsultaEntradaProducaoDesossa)
        throw db::Error(QStringLiteral("A tela foi fechada."));
    return *F_ConsultaEntradaProducaoDesossa;
}

db::Database& ScreenSession::database() const
{
    return *m_database;
}

void ScreenSession::fail(const QString& message)
{
    if (m_echo) {
        std::fprintf(stderr, "tavro-batch: %s\n", qPrintable(message));
        std::fflush(stderr);
    }
    m_messages << message;
}

void ScreenSession::closeModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    const auto* box = qobject_cast<QMessageBox*>(modal);
    fail(box ? box->text() : QStringLiteral("janela inesperada: %1").arg(modal->windowTitle()));
    modal->close();
}

namespace drive {

namespace {

void activate(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    const QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != window && !deadline.hasExpired())
        settle();
    if (QApplication::activeWindow() != window)
        throw db::Error(QStringLiteral("A tela não pôde ser ativada."));
}

// The focus as the Tab key moves it: the leave handling of the control that
// had it runs now. A drop-down that was just used may still hold the
// activation.
void focusOn(QWidget* widget)
{
    activate(widget->window());
    widget->setFocus(Qt::TabFocusReason);
    settle();
}

// A control without leave handling, to move the focus to when leaving one.
QWidget* parking(Screen& screen)
{
    return screen.DBLookupComboBox2;
}

void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Into the edit, the whole text replaced by the digits of `text` typed key by
// key (the date edits' separators are fixed).
void typeInto(QLineEdit* edit, const QString& text)
{
    focusOn(edit);
    if (QApplication::focusWidget() != edit)
        throw db::Error(QStringLiteral("O campo %1 não recebeu o foco.").arg(edit->objectName()));
    key(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar ch : text) {
        if (ch.isDigit())
            key(edit, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
    }
    settle();
}

// Picks the key in a lookup box as a user does in its drop-down. A key the
// list lacks leaves nothing chosen, and the screen would search with another
// value than the one asked for: refused.
void choose(ui::LookupComboBox* box, double key, const QString& what)
{
    // The screen falls back to the session's company for a key its list
    // lacks; a batch run that asked for one must not list another instead.
    if (!box->listHasKey(db::Variant(key)))
        throw db::Error(QStringLiteral("%1 %2 não está na lista.").arg(what).arg(key));
    box->chooseKey(db::Variant(key));
    settle();
    const db::Variant chosen = box->keyValue();
    if (chosen.isEmptyOrNull() || chosen.toDouble() != key)
        throw db::Error(QStringLiteral("%1 %2 não está na lista.").arg(what).arg(key));
}

} // namespace

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void setFilters(Screen& screen, const BatchOptions& options, int sessionCompany)
{
    activate(&screen);
    choose(screen.DBLookupComboBox2, options.company.value_or(sessionCompany), QStringLiteral("Empresa"));
    choose(screen.DBLookupComboBox1, options.line, QStringLiteral("Linha de produção"));

    typeInto(screen.NumEdit2, QString::number(options.family));
    focusOn(parking(screen));

    typeInto(screen.dtInicial->lineEdit(), options.from);
    typeInto(screen.dtFinal->lineEdit(), options.to);
    focusOn(parking(screen)); // leaving the final date searches or tells the dates are wrong

    if (screen.UsandoLocalProducao)
        choose(screen.dbLookLocalP, options.location, QStringLiteral("Local de produção"));
    else if (options.location != 0)
        throw db::Error(QStringLiteral("A empresa não produz por local: o filtro de local não é oferecido."));

    screen.cxRadioGroup1->button(options.format == u'A' ? 0 : 1)->click();
    settle();
    // Either way: a screen driven again (the benchmarks) may have it ticked.
    QCheckBox* perWeighing = screen.cbEntradaAnaliticaPeso;
    if (options.perWeighing != perWeighing->isChecked()) {
        if (options.perWeighing && !perWeighing->isEnabled())
            throw db::Error(QStringLiteral("\"Detalhar Peso à Peso\" não está disponível neste formato."));
        if (perWeighing->isEnabled()) {
            perWeighing->click();
            settle();
        }
    }
}

void selectTab(Screen& screen, BatchTab tab)
{
    activate(&screen);
    screen.pgCtrl->setCurrentIndex(static_cast<int>(tab));
    settle();
}

void loadOrder(Screen& screen, qint64 order)
{
    activate(&screen);
    typeInto(screen.NumEdit1, QString::number(order));
    focusOn(parking(screen));
}

void search(Screen& screen)
{
    screen.B_Localiza->click();
    settle();
}

QPixmap picture(Screen& screen)
{
    screen.setUpdatesEnabled(true);
    settle();
    return screen.grab();
}

void exportList(Screen& screen, const QString& path)
{
    const int tab = screen.pgCtrl->currentIndex();
    ui::DataGrid* grid = tab == Screen::TabOrdens ? screen.grdItensProduzidos : screen.resultGrid(tab);
    auto* item = grid->findChild<QAction*>(QStringLiteral("Exportar1"));
    if (!item)
        throw db::Error(QStringLiteral("A lista da aba não oferece \"Exportar…\"."));
    struct Target {
        explicit Target(const QString& path) { ui::GridExporter::setBatchTarget(path); }
        ~Target() { ui::GridExporter::setBatchTarget(QString()); }
    } target(path);
    item->trigger();
    settle();
}

void chart(Screen& screen, const QString& path)
{
    if (!screen.b_grafico->isEnabled())
        throw db::Error(QStringLiteral("Nada a mostrar no gráfico: a lista da aba está vazia."));
    struct Output {
        explicit Output(const QString& path) { TF_GraficoDesossa::setBatchOutput(path); }
        ~Output() { TF_GraficoDesossa::setBatchOutput(QString()); }
    } output(path);
    screen.b_grafico->click();
    settle();
}

void print(Screen& screen, const QString& pdfFile, const QString& archiveFile)
{
    if (!screen.b_imprime->isEnabled())
        throw db::Error(QStringLiteral("Nada a imprimir: a lista da aba está vazia."));
    // The screen's previews go back to showing themselves however the print ends.
    FilePreviewOutput files(pdfFile, archiveFile);
    struct Restore {
        Screen& screen;
        ~Restore() { screen.setPreviewOutput(nullptr); }
    } restore{screen};
    screen.setPreviewOutput(&files);
    screen.b_imprime->click();
    settle();
}

} // namespace drive

} // namespace tavro::batch
