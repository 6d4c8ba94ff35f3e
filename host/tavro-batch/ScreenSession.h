#pragma once

#include "host/tavro-batch/BatchOptions.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class TF_ConsultaEntradaProducaoDesossa;

namespace tavro::db {
class Database;
}

namespace tavro::batch {

// The module run in this process the way its host runs it, with the query
// screen open off screen and nobody in front of it: messages the screen or the
// module would show in a box are collected (and told on standard error)
// instead, and a modal window that still comes up is closed. Needs the
// QApplication already made.
class ScreenSession {
public:
    struct Login {
        QString database; // embedded plant file
        QString user;     // session user, upper case
        int company = 1;  // the session's company
        int language = 1;
        // Whether the screen paints itself as it changes, as it does in front
        // of a user. Nobody sees a run's screen: when only its lists and
        // reports are wanted, painting is work thrown away (a picture of it is
        // still painted on purpose, see drive::picture).
        bool paints = true;
    };

    // Opens the database, writes the session rows, starts the module, hands it
    // the session (DBSync) and opens the screen, whose FormShow runs its first
    // search. Throws on a failure of its own; the screen's failures are
    // collected (see failed()).
    explicit ScreenSession(const Login& login);
    // The module's shut-down, then the database's.
    ~ScreenSession();
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    TF_ConsultaEntradaProducaoDesossa& screen() const;
    db::Database& database() const;
    int sessionCompany() const { return m_login.company; }

    // A message or failure that a person would have had to see.
    void fail(const QString& message);
    bool failed() const { return !m_messages.isEmpty(); }
    const QStringList& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    // Whether messages are also told on standard error (by default they are).
    void setEcho(bool echo) { m_echo = echo; }

private:
    void closeModal();

    Login m_login;
    std::unique_ptr<db::Database> m_database;
    bool m_started = false;
    QStringList m_messages;
    bool m_echo = true;
    QTimer m_watch;
};

// What a user does on the screen, control by control; each step the screen
// answers with a search runs that search for real. Steps that cannot be done
// as asked (a key the list lacks, a filter the screen does not offer) throw.
namespace drive {

// Lets queued work (focus changes, activation, layout, painting) happen.
void settle();
// Company, line, family, period, location (only when the screen offers it),
// format and "Detalhar Peso à Peso", in the order a user fills the panel.
void setFilters(TF_ConsultaEntradaProducaoDesossa& screen, const BatchOptions& options, int sessionCompany);
// Changes the tab as a user does; a change runs the search.
void selectTab(TF_ConsultaEntradaProducaoDesossa& screen, BatchTab tab);
// Types the order number into its edit and leaves it, which loads the order.
void loadOrder(TF_ConsultaEntradaProducaoDesossa& screen, qint64 order);
// Presses "&Localizar".
void search(TF_ConsultaEntradaProducaoDesossa& screen);
// The screen as it stands, painted now whether or not it paints as it changes.
QPixmap picture(TF_ConsultaEntradaProducaoDesossa& screen);
// Chooses "Exportar…" of the active tab's grid; the export goes to `path`
// instead of asking where.
void exportList(TF_ConsultaEntradaProducaoDesossa& screen, const QString& path);
// Presses "&Gráfico"; the chart window writes its picture to `path` instead
// of showing itself.
void chart(TF_ConsultaEntradaProducaoDesossa& screen, const QString& path);
// Presses "&Imprime"; the preview writes the report to the files given
// instead of showing it.
void print(TF_ConsultaEntradaProducaoDesossa& screen, const QString& pdfFile, const QString& archiveFile);

} // namespace drive

} // namespace tavro::batch
