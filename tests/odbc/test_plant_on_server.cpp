// The plant's schema script and small fixture, translated for PostgreSQL,
// hold on the server the rows the embedded file holds.

#include "host/plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlScript.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"
#include "tests/db/TestDatabase.h"
#include "tests/odbc/PgTestServer.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Every row of a statement's result as text, sorted: tables without a key
// have no order of their own. Numbers to fifteen significant digits, all a
// double holds for certain: the server computes in decimal, the embedded
// engine in binary, and the two part in the last bit of a quotient.
QStringList sortedRowsOf(tavro::db::Query& q)
{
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
                cells << QString::number(v.toDouble(), 'g', 15);
            else
                cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

QStringList sortedRows(const QString& database, const QString& sql)
{
    tavro::db::Query q(database);
    q.setSqlText(sql);
    return sortedRowsOf(q);
}

// A database of its own on the server, dropped afterwards: the plant's
// schemas have fixed names and other tests use the server at the same time.
class PlantDatabase {
public:
    PlantDatabase()
        : m_admin(pgtest::connectAdmin())
        , m_name(pgtest::uniqueName(QStringLiteral("planta")).toLower())
    {
        m_admin->executeNative(QStringLiteral("CREATE DATABASE %1").arg(m_name), {});
        m_database.setDatabaseName(QStringLiteral("Planta"));
        m_connection = pgtest::connectionString();
        m_connection.replace(QStringLiteral("DATABASE=tavro"), QStringLiteral("DATABASE=") + m_name);
        m_database.setParams({QStringLiteral("SERVER NAME=") + m_connection,
                              QStringLiteral("USER NAME=") + pgtest::adminUser(),
                              QStringLiteral("PASSWORD=") + pgtest::adminPassword()});
        m_database.open();
        backend().executeNative(QStringLiteral("CREATE EXTENSION orafce"), {});
        QSet<QString> schemas;
        for (const QString& table : tavro::plantdb::tableNames())
            schemas.insert(table.section(u'.', 0, 0));
        for (const QString& schema : schemas)
            backend().executeNative(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema), {});
    }

    // Opens `database` on the plant as the user `user` (a role of the cluster
    // with the plant's schemas to read), as the module's statements read
    // USER.
    void openAs(tavro::db::Database& database, const QString& user)
    {
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        auto roles = backend().openNativeCursor(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :R"),
                                                {{"R", tavro::db::Variant(user.toLower())}});
        roles->next();
        if (roles->cellInteger(0) == 0)
            backend().executeNative(QStringLiteral("CREATE ROLE %1 LOGIN").arg(user.toLower()), {});
        backend().executeNative(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user.toLower(), password), {});
        QSet<QString> schemas;
        for (const QString& table : tavro::plantdb::tableNames())
            schemas.insert(table.section(u'.', 0, 0));
        for (const QString& schema : schemas) {
            backend().executeNative(QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO %2").arg(schema, user.toLower()), {});
            backend().executeNative(
                QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA \"%1\" TO %2").arg(schema, user.toLower()), {});
        }
        database.setParams({QStringLiteral("SERVER NAME=") + m_connection, QStringLiteral("USER NAME=") + user.toLower(),
                            QStringLiteral("PASSWORD=") + password});
        database.open();
    }

    ~PlantDatabase()
    {
        m_database.close();
        m_admin->executeNative(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_name), {});
    }

    tavro::db::odbc::OdbcConnection& backend()
    {
        return *m_database.session()->backendAs<tavro::db::odbc::OdbcConnection>();
    }

    // Runs a script's statements; the first failure ends the test.
    void runScript(const QString& script)
    {
        for (const tavro::db::ScriptStatement& statement : tavro::db::splitSqlScript(script)) {
            try {
                backend().execute(statement.text, {});
            } catch (const tavro::db::Error& e) {
                FAIL() << "line " << statement.line << ": " << qPrintable(e.message()) << "\n"
                       << qPrintable(statement.text);
            }
        }
    }

    // Copies every row of the plant's tables from the embedded file.
    void copyRows(tavro::db::sqlite::EmbeddedConnection& from)
    {
        for (const QString& table : tavro::plantdb::tableNames()) {
            auto cursor = from.openCursor(QStringLiteral("SELECT * FROM ") + table, {});
            QStringList columns, markers;
            for (int c = 0; c < cursor->columnCount(); ++c) {
                columns << cursor->column(c).name;
                markers << QStringLiteral(":C%1").arg(c);
            }
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
            while (cursor->next()) {
                tavro::db::ParamValues values;
                for (int c = 0; c < cursor->columnCount(); ++c) {
                    tavro::db::Variant v;
                    switch (cursor->cellType(c)) {
                    case tavro::db::BackendCursor::CellType::Null:
                        v = tavro::db::Variant::null();
                        break;
                    // Dates are day counts in the file, whole days as integers.
                    case tavro::db::BackendCursor::CellType::Integer:
                        v = cursor->column(c).kind == tavro::db::FieldKind::DateTime
                            ? tavro::db::Variant(tavro::db::DateTime(double(cursor->cellInteger(c))))
                            : tavro::db::Variant(cursor->cellInteger(c));
                        break;
                    case tavro::db::BackendCursor::CellType::Real:
                        v = cursor->column(c).kind == tavro::db::FieldKind::DateTime
                            ? tavro::db::Variant(tavro::db::DateTime(cursor->cellReal(c)))
                            : tavro::db::Variant(cursor->cellReal(c));
                        break;
                    case tavro::db::BackendCursor::CellType::Text: {
                        const std::string_view t = cursor->cellText(c);
                        v = tavro::db::Variant(QString::fromUtf8(t.data(), qsizetype(t.size())));
                        break;
                    }
                    }
                    values.push_back({QStringLiteral("C%1").arg(c), v});
                }
                try {
                    backend().execute(insert, values);
                } catch (const tavro::db::Error& e) {
                    QStringList kinds;
                    for (const auto& v : values)
                        kinds << v.value.kindName();
                    FAIL() << qPrintable(table) << ": " << qPrintable(e.message()) << " " << qPrintable(columns.join(u','))
                           << " " << qPrintable(kinds.join(u','));
                }
            }
        }
    }

private:
    std::unique_ptr<tavro::db::odbc::OdbcConnection> m_admin;
    QString m_name;
    QString m_connection;
    tavro::db::Database m_database;
};

} // namespace

TEST(PlantOnTheServer, TheTabsStatementsGiveTheEmbeddedFilesRows)
{
    TestDatabase embedded(QStringLiteral("DEMO"));
    tavro::plantdb::PlantOptions options;
    tavro::plantdb::createSchema(embedded.connection());
    tavro::plantdb::generateSamplePlant(embedded.connection(), options);

    PlantDatabase server;
    server.runScript(tavro::plantdb::schemaScript());
    server.copyRows(embedded.connection());
    tavro::db::Database demo;
    demo.setDatabaseName(QStringLiteral("PlantaDemo"));
    server.openAs(demo, QStringLiteral("DEMO"));

    namespace sql = ConsultaEntradaProducaoDesossaSql;
    const struct {
        const char* tab;
        QStringList statement;
        sql::List list;
    } tabs[] = {
        {"entrada agrupado", sql::Q_EntradaAgrupado(), sql::List::Entrada},
        {"entrada analítico", sql::Q_EntradaAnalitico(), sql::List::Entrada},
        {"produção", sql::Q_Producao(), sql::List::Producao},
        {"reprocesso", sql::Q_Reprocesso(), sql::List::Reprocesso},
        {"reimpressão", sql::qryReimpressao(), sql::List::Reimpressao},
    };
    for (const auto& tab : tabs) {
        for (const char* formato : {"S", "A"}) {
            const QString text = tab.statement.join(u'\n');
            auto rowsOn = [&](const QString& database) {
                tavro::db::Query q(database);
                q.setSqlText(text);
                sql::declareFieldKinds(q, tab.list); // as the screen does
                const tavro::db::ParamValues binds{
                    {"CODIGO_EMPRESA", tavro::db::Variant(1)},
                    {"DATA_INICIAL", tavro::db::Variant(tavro::db::DateTime::fromDate(2026, 11, 3))},
                    {"DATA_FINAL", tavro::db::Variant(tavro::db::DateTime::fromDate(2026, 11, 12))},
                    {"ID_LOCAL_PRODUCAO", tavro::db::Variant(0)},
                    {"ID_LINHA_PRODUCAO", tavro::db::Variant(0)},
                    {"CODIGO_FAMILIA", tavro::db::Variant(0)},
                    {"FORMATO", tavro::db::Variant(QString::fromLatin1(formato))}};
                for (const auto& b : binds) {
                    if (auto* p = q.findParam(b.name))
                        p->setValue(b.value);
                }
                // As the grid shows them, with the list's display patterns.
                q.open();
                sql::applyDisplayFormats(q, tab.list);
                QStringList rows;
                for (q.first(); !q.eof(); q.next()) {
                    QStringList cells;
                    for (int c = 0; c < q.fieldCount(); ++c)
                        cells << q.field(c).displayText();
                    rows << cells.join(u'|');
                }
                rows.sort();
                return rows;
            };
            try {
                const QStringList onFile = rowsOn(QStringLiteral("Data_Base"));
                EXPECT_FALSE(onFile.isEmpty()) << tab.tab << ' ' << formato;
                const QStringList onServer = rowsOn(QStringLiteral("PlantaDemo"));
                qsizetype first = 0;
                while (first < onServer.size() && first < onFile.size() && onServer[first] == onFile[first])
                    ++first;
                EXPECT_TRUE(onServer == onFile)
                    << tab.tab << ' ' << formato << ": " << onServer.size() << " rows on the server, " << onFile.size()
                    << " in the file; first difference:\nserver: " << qPrintable(onServer.value(first))
                    << "\nfile:   " << qPrintable(onFile.value(first));
            } catch (const tavro::db::Error& e) {
                ADD_FAILURE() << tab.tab << ' ' << formato << ": " << qPrintable(e.message());
            }
        }
    }
}

TEST(PlantOnTheServer, SchemaAndSmallFixtureHoldTheEmbeddedFilesRows)
{
    PlantDatabase server;
    server.runScript(tavro::plantdb::schemaScript());
    server.runScript(tavro::plantdb::smallFixtureScript());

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
