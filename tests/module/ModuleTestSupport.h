#pragma once

#include "host/plantdb/PlantDb.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include "platform/types/FormatSettings.h"

// DBSync sets the process's number formats from the session's language; a
// test that runs it gives the next tests back the formats they started with.
class KeepFormatSettings {
public:
    ~KeepFormatSettings() { tavro::db::FormatSettings::global() = m_saved; }

private:
    tavro::db::FormatSettings m_saved = tavro::db::FormatSettings::global();
};

// An embedded database file with the tables the module's shared routines
// reach, and a session on it as a host holds one (not named Data_Base).
class HostDatabase {
public:
    // Minimal: the three tables the shared routines reach. Plant: the whole
    // plant schema without rows, for tests that show the query screen.
    enum class Tables { Minimal, Plant };

    explicit HostDatabase(const QString& user = QStringLiteral("tester"), Tables tables = Tables::Minimal)
        : m_user(user)
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("plant.db"));
        tavro::db::sqlite::EmbeddedConnection::Options o;
        o.path = m_path;
        o.user = user;
        o.create = true;
        tavro::db::sqlite::EmbeddedConnection::open(o);
        m_session = tavro::db::sqlite::openEmbeddedSession(params());
        if (tables == Tables::Plant) {
            tavro::plantdb::createSchema(connection());
            return;
        }
        exec({
            "CREATE TABLE tavro.tavro_session (name VARCHAR2(100), c_value VARCHAR2(2000), n_value NUMBER)",
            "CREATE TABLE TAVRO.CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000))",
            "CREATE TABLE TAVRO_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100))",
        });
    }

    const QString& path() const { return m_path; }
    QStringList params() const
    {
        return {QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + m_user};
    }
    tavro::db::Session* session() const { return m_session.get(); }
    tavro::db::sqlite::EmbeddedConnection& connection() const
    {
        return *m_session->backendAs<tavro::db::sqlite::EmbeddedConnection>();
    }

    void exec(std::initializer_list<const char*> statements)
    {
        for (const char* s : statements)
            connection().execute(QString::fromUtf8(s), {});
    }
    // A session row as the host writes it.
    void writeSessionRow(const QString& name, const QString& value, double order)
    {
        connection().execute(QStringLiteral("INSERT INTO tavro.tavro_session (name, c_value, n_value) VALUES (:n, :c, :o)"),
                             {{QStringLiteral("n"), tavro::db::Variant(name)},
                              {QStringLiteral("c"), value.isNull() ? tavro::db::Variant::null() : tavro::db::Variant(value)},
                              {QStringLiteral("o"), tavro::db::Variant(order)}});
    }
    int count(const QString& sql)
    {
        return connection().queryValue(sql).toInt();
    }

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_path;
    std::unique_ptr<tavro::db::Session> m_session;
};

// What a modal window showed before the closer closed it.
struct SeenWindow {
    QString objectName;
    QString title;
    QString text; // a message box's text
    bool wasVisible = false;
    int buttons = 0; // a message box's buttons
};

// Closes every modal window that comes up while it is armed, as a user
// would: a message box by its OK button, any other window by its close box.
class ModalCloser : public QObject {
public:
    ModalCloser() { schedule(); }
    ~ModalCloser() override { m_armed = false; }

    const QList<SeenWindow>& seen() const { return m_seen; }

private:
    void schedule()
    {
        QTimer::singleShot(5, this, [this] { poll(); });
    }
    void poll()
    {
        if (!m_armed)
            return;
        if (QWidget* w = QApplication::activeModalWidget()) {
            SeenWindow s;
            s.objectName = w->objectName();
            s.title = w->windowTitle();
            s.wasVisible = w->isVisible();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                s.text = box->text();
                s.buttons = static_cast<int>(box->buttons().size());
                m_seen.append(s);
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->close();
            } else {
                m_seen.append(s);
                w->close();
            }
        }
        schedule();
    }

    bool m_armed = true;
    QList<SeenWindow> m_seen;
};

// Sets environment variables for one test and puts the old values back.
class EnvOverride {
public:
    EnvOverride() = default;
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
    ~EnvOverride()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    void set(const char* name, const QString& value)
    {
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value.toUtf8());
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};
