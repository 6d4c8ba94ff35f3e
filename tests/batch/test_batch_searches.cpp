// tavro-batch run in this process, with every statement the engine starts
// traced: filling the filter panel must not open the tab lists on its way,
// only the final search does, once.

#include "tests/common/QtPrinters.h"

#include "host/plantdb/PlantDb.h"
#include "host/tavro-batch/BatchOptions.h"
#include "host/tavro-batch/BatchRun.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/settings/Settings.h"
#include "platform/types/SqlLines.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"

#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tavro;
using db::sqlite::EmbeddedConnection;
namespace sql = ConsultaEntradaProducaoDesossaSql;

namespace {

// Texts of the statements started on any connection of the process since the
// last clear, as SQLite prepared them.
QStringList& started()
{
    static QStringList texts;
    return texts;
}

int traceStatement(unsigned, void*, void* statement, void*)
{
    started() << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

int traceEveryConnection(sqlite3* connection, const char**, const void*)
{
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

// The SQLite texts of a list's statement, as a query sends it: the list is
// read whole, so without its ORDER BY where the reader sorts, else as written.
QStringList translated(EmbeddedConnection& engine, const QStringList& statement)
{
    db::SqlLines lines;
    lines.setLines(statement);
    // Translated for binds of the classes the screen binds: a date bound is a date.
    const db::ParamValues binds{{"CODIGO_EMPRESA", db::Variant(1)},
                                {"DATA_INICIAL", db::Variant(db::DateTime::fromDate(2026, 11, 10))},
                                {"DATA_FINAL", db::Variant(db::DateTime::fromDate(2026, 11, 13))},
                                {"ID_LOCAL_PRODUCAO", db::Variant(0)},
                                {"ID_LINHA_PRODUCAO", db::Variant(0)},
                                {"CODIGO_FAMILIA", db::Variant(0)},
                                {"FORMATO", db::Variant(QStringLiteral("S"))}};
    QStringList texts{engine.translatedText(lines.text(), binds)};
    const QString unordered = engine.unorderedText(lines.text(), binds);
    if (!unordered.isEmpty())
        texts << unordered;
    return texts;
}

class BatchSearchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.db"));
        {
            EmbeddedConnection::Options o;
            o.path = path;
            o.user = QStringLiteral("DEMO");
            o.create = true;
            auto plant = EmbeddedConnection::open(o);
            plantdb::createSchema(*plant);
            plantdb::buildSmallFixture(*plant);
            plantdb::setPasswords(*plant, QStringLiteral("DEMO"), {QStringLiteral("demo"), QString(), QStringLiteral("tavro_user")});
        }
        const QString ini = dir.filePath(QStringLiteral("tavro.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[database]\nuser=DEMO\npassword=demo\nrole_password=tavro_user\n[host]\nlanguage=1\ndefault_company=1\n");
        file.close();
        // The site's settings come from the test's file only.
        for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
            if (name.startsWith(QLatin1String("TAVRO_")))
                qunsetenv(qPrintable(name));
        }
        Settings::setFiles({ini});
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
    }

    void TearDown() override
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
        Settings::setFiles({});
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(BatchSearchesTest, OnlyTheFinalSearchOpensTheTabsList)
{
    // Each run changes on its way what would search on a user's screen: the
    // final date, the format, the weight detail, the tab.
    const struct {
        const char* what;
        batch::BatchTab tab;
        QChar format;
        bool perWeighing;
    } cases[] = {
        {"entry, synthetic", batch::BatchTab::Entrada, u'S', false},
        {"entry per weighing, analytic", batch::BatchTab::Entrada, u'A', true},
        {"production, analytic", batch::BatchTab::Producao, u'A', false},
        {"reprint, synthetic", batch::BatchTab::Reimpressao, u'S', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        batch::BatchOptions options;
        options.database = path;
        options.user = QStringLiteral("DEMO");
        options.tab = c.tab;
        options.from = QStringLiteral("10/11/2026");
        options.to = QStringLiteral("13/11/2026");
        options.format = c.format;
        options.perWeighing = c.perWeighing;
        options.csvFile = dir.filePath(QStringLiteral("out.csv"));

        started().clear();
        ASSERT_EQ(batch::runBatch(options), batch::kExitOk);
        const QStringList statements = started();

        EmbeddedConnection::Options o;
        o.path = path;
        o.user = QStringLiteral("DEMO");
        auto engine = EmbeddedConnection::open(o);
        QMap<QString, batch::BatchTab> lists;
        const std::pair<QStringList, batch::BatchTab> statementsOfTabs[] = {
            {sql::Q_EntradaAgrupado(), batch::BatchTab::Entrada},
            {sql::Q_EntradaAnalitico(), batch::BatchTab::Entrada},
            {sql::Q_Producao(), batch::BatchTab::Producao},
            {sql::Q_Reprocesso(), batch::BatchTab::Reprocesso},
            {sql::qryReimpressao(), batch::BatchTab::Reimpressao},
        };
        for (const auto& [statement, tab] : statementsOfTabs) {
            for (const QString& text : translated(*engine, statement))
                lists.insert(text, tab);
        }
        // Openings per tab, as "tab xN".
        QMap<QString, int> openings;
        for (const QString& text : statements) {
            if (lists.contains(text))
                ++openings[batch::tabName(lists.value(text))];
        }
        QStringList seen;
        for (auto it = openings.cbegin(); it != openings.cend(); ++it)
            seen << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        EXPECT_EQ(seen, QStringList{batch::tabName(c.tab) + QStringLiteral(" x1")});
    }
}

} // namespace
