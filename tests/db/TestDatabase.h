#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh embedded database file with a connection registered as "Data_Base".
class TestDatabase {
public:
    explicit TestDatabase(const QString& user = QStringLiteral("tester"))
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.db"));
        tavro::db::sqlite::EmbeddedConnection::Options o;
        o.path = m_path;
        o.user = user;
        o.create = true;
        tavro::db::sqlite::EmbeddedConnection::open(o); // creates the file
        m_db = std::make_unique<tavro::db::Database>();
        m_db->setDatabaseName(QStringLiteral("Data_Base"));
        m_db->setParams({QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + user});
        m_db->open();
    }

    tavro::db::Database& database() { return *m_db; }
    const QString& path() const { return m_path; }
    tavro::db::sqlite::EmbeddedConnection& connection()
    {
        return *m_db->session()->backendAs<tavro::db::sqlite::EmbeddedConnection>();
    }

    // Runs statements for their effect, one per entry.
    void exec(std::initializer_list<const char*> statements)
    {
        for (const char* s : statements)
            connection().execute(QString::fromUtf8(s), {});
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<tavro::db::Database> m_db;
};
