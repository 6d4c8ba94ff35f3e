// The plant's schema script and small fixture, translated for PostgreSQL,
// hold on the server the rows the embedded file holds.

#include "host/plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlScript.h"
#include "tests/db/TestDatabase.h"
#include "tests/odbc/PgTestServer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every row of a statement's result as text, sorted: tables without a key
// have no order of their own.
QStringList sortedRows(const QString& database, const QString& sql)
{
    tavro::db::Query q(database);
    q.setSqlText(sql);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const tavro::db::Variant v = q.field(c).value();
            if (v.isNull())
                cells << QStringLiteral("<null>");
            else if (v.isDateTime())
                cells << v.toDateTime().toQDateTime().toString(Qt::ISODate);
            else if (v.isNumeric())
                cells << QString::number(v.toDouble(), 'g', 17);
            else
                cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

} // namespace

TEST(PlantOnTheServer, SchemaAndSmallFixtureHoldTheEmbeddedFilesRows)
{
    // A database of its own: the plant's schemas have fixed names and other
    // tests use the server at the same time.
    auto admin = pgtest::connectAdmin();
    const QString name = pgtest::uniqueName(QStringLiteral("planta")).toLower();
    admin->executeNative(QStringLiteral("CREATE DATABASE %1").arg(name), {});
    struct Drop {
        tavro::db::odbc::OdbcConnection& admin;
        QString name;
        ~Drop() { admin.executeNative(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name), {}); }
    } drop{*admin, name};

    {
        tavro::db::Database server;
        server.setDatabaseName(QStringLiteral("Planta"));
        QString connection = pgtest::connectionString();
        connection.replace(QStringLiteral("DATABASE=tavro"), QStringLiteral("DATABASE=") + name);
        server.setParams({QStringLiteral("SERVER NAME=") + connection,
                          QStringLiteral("USER NAME=") + pgtest::adminUser(),
                          QStringLiteral("PASSWORD=") + pgtest::adminPassword()});
        server.open();
        auto& backend = *server.session()->backendAs<tavro::db::odbc::OdbcConnection>();
        backend.executeNative(QStringLiteral("CREATE EXTENSION orafce"), {});
        QSet<QString> schemas;
        for (const QString& table : tavro::plantdb::tableNames())
            schemas.insert(table.section(u'.', 0, 0));
        for (const QString& schema : schemas)
            backend.executeNative(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema), {});
        for (const QString& script : {tavro::plantdb::schemaScript(), tavro::plantdb::smallFixtureScript()}) {
            for (const tavro::db::ScriptStatement& statement : tavro::db::splitSqlScript(script)) {
                try {
                    backend.execute(statement.text, {});
                } catch (const tavro::db::Error& e) {
                    FAIL() << "line " << statement.line << ": " << qPrintable(e.message()) << "\n"
                           << qPrintable(statement.text);
                }
            }
        }

        TestDatabase embedded;
        tavro::plantdb::createSchema(embedded.connection());
        tavro::plantdb::buildSmallFixture(embedded.connection());

        int rows = 0;
        for (const QString& object : tavro::plantdb::tableNames() + tavro::plantdb::viewNames()) {
            const QString sql = QStringLiteral("SELECT * FROM ") + object;
            const QStringList onFile = sortedRows(QStringLiteral("Data_Base"), sql);
            EXPECT_EQ(sortedRows(QStringLiteral("Planta"), sql), onFile) << qPrintable(object);
            rows += static_cast<int>(onFile.size());
        }
        EXPECT_GT(rows, 100);
    }
}
