// The module on either engine: the embedded file and the PostgreSQL server,
// both holding the small fixture. Each test does what the module does (the
// host's start-up and DBSync, the lookups, the lists, the search dialogs
// driven through their controls, a server error on its way to the error
// dialog, the inconsistency list) on the engine of its parameter; on the
// server the same steps also run on a file, and the two must show the same
// rows.

#include "app/ModuleReferences.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_SharedSql.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "forms/C_Form5.h"
#include "forms/U_Erro.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/common/HostSession.h"
#include "host/plantdb/PlantDb.h"
#include "module/Lifecycle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolBar.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/common/WidgetTestSupport.h"
#include "tests/odbc/RowTexts.h"
#include "tests/odbc/ServerPlantDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using tavro::db::Database;
using tavro::db::Query;
using tavro::db::Variant;
namespace sql = ConsultaEntradaProducaoDesossaSql;

namespace {

using pgtest::cellText;
using pgtest::rowsOf;

enum class Engine { File, Server };

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::File ? "File" : "Server";
}

constexpr int kCompany = 1;

// The rows a grid shows, its visible columns as their texts.
QStringList gridRows(tavro::ui::DataGrid* grid)
{
    QCoreApplication::processEvents();
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnShown(c))
                cells << grid->cellText(grid->recordAt(r), c);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

Variant valueOf(const QString& statement)
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(statement);
    q.open();
    return q.field(0).value();
}

// The plant file: schema, small fixture and the users' passwords, as
// tavro-plantdb makes it.
class FilePlant {
public:
    FilePlant()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("planta.db"));
        auto file = tavro::db::sqlite::EmbeddedConnection::open({m_path, QStringLiteral("DEMO"), true, false});
        tavro::plantdb::createSchema(*file);
        tavro::plantdb::buildSmallFixture(*file);
        tavro::plantdb::setPasswords(*file, QStringLiteral("DEMO"),
                                     {pgtest::kDemoPassword, QString(), pgtest::kRolePassword});
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The module loaded and handed a session on one plant, as the host does it:
// log on as the demo user, role, national settings, company, the session
// rows, start-up and DBSync. The module's connection Data_Base is then that
// session.
class ModuleOn {
    // DBSync sets the language's number and date formats for the process.
    struct KeepFormats {
        tavro::db::FormatSettings saved = tavro::db::FormatSettings::global();
        ~KeepFormats() { tavro::db::FormatSettings::global() = saved; }
    };

public:
    explicit ModuleOn(const QString& location)
    {
        m_host.setDatabaseName(QStringLiteral("Hospedeiro"));
        m_host.setParams({QStringLiteral("SERVER NAME=") + location, QStringLiteral("USER NAME=DEMO"),
                          QStringLiteral("PASSWORD=") + pgtest::kDemoPassword});
        m_host.open();
        tavro::host::prepareSession(m_host, kCompany);
        tavro::host::writeSessionRows(m_host, location, QStringLiteral("DEMO"), kCompany, 1);
        tavro::module::startUp();
        tavro::module::dbSync(nullptr, m_host.session(), nullptr);
    }
    ~ModuleOn()
    {
        tavro::module::shutDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_host.close();
    }
private:
    KeepFormats m_formats;
    Database m_host;
};

class ModuleOnEitherEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // The site's settings: no files, the role's password as a site keeps it.
        tavro::Settings::setFiles({});
        qputenv("TAVRO_DATABASE_ROLE_PASSWORD", pgtest::kRolePassword.toUtf8());
        if (GetParam() == Engine::Server)
            m_server = std::make_unique<pgtest::ServerPlantDatabase>(tavro::plantdb::ServerRows::SmallFixture);
    }

    QString location(Engine engine) const { return engine == Engine::File ? m_file.path() : m_server->connection(); }

    // Runs `steps` with the module on the parameter's engine; on the server
    // runs them on the file too and expects the same lines.
    QStringList onEngines(const std::function<QStringList()>& steps)
    {
        QStringList shown;
        {
            ModuleOn module(location(GetParam()));
            shown = steps();
        }
        if (GetParam() == Engine::Server) {
            QStringList onFile;
            {
                ModuleOn module(location(Engine::File));
                onFile = steps();
            }
            expectSameLines(shown, onFile);
        }
        return shown;
    }

    static void expectSameLines(const QStringList& server, const QStringList& file)
    {
        EXPECT_EQ(server.size(), file.size());
        for (qsizetype i = 0; i < qMin(server.size(), file.size()); ++i) {
            if (server[i] != file[i]) {
                ADD_FAILURE() << "line " << i << " differs\nserver: " << qPrintable(server[i])
                              << "\nfile:   " << qPrintable(file[i]);
                return;
            }
        }
    }

    FilePlant m_file;
    std::unique_ptr<pgtest::ServerPlantDatabase> m_server;
};

TEST_P(ModuleOnEitherEngine, StartUpTakesTheSessionRowsAndKeepsTheHostsRoleSettingsAndCompany)
{
    const QStringList shown = onEngines([] {
        QStringList out;
        Database& module = Database::byName(QStringLiteral("Data_Base"));
        EXPECT_TRUE(module.isAdopted());
        // What DBSync took from the session rows, but the server's name,
        // which is the engine's own.
        for (const QString& param : module.params()) {
            if (param.startsWith(QLatin1String("SERVER NAME=")))
                EXPECT_FALSE(param.contains(pgtest::kDemoPassword)) << qPrintable(param);
            else
                out << param;
        }
        out << QStringLiteral("rows left: ")
                   + cellText(valueOf(QStringLiteral("select count(*) from tavro.tavro_session where name like '*BDE*%'")));
        out << QStringLiteral("user: ") + GetUsuario();
        out << QStringLiteral("company: ") + cellText(GetEmpresa());
        out << QStringLiteral("name: ") + GetNomeEmpresa(kCompany) + u'/' + GetNomeEmpresa(0) + u'/' + GetNomeEmpresa(999);
        // The role's rights, and dates in the national settings' format.
        out << QStringLiteral("companies: ") + cellText(valueOf(QStringLiteral("SELECT COUNT(*) FROM TAVRO_FIS.EMPRESA")));
        out << QStringLiteral("date: ")
                   + cellText(valueOf(QStringLiteral("SELECT TO_CHAR(TO_DATE('15/12/2026 23:59:59') + 1) D FROM DUAL")));
        // The data module switches the session's company.
        DataModule_Library->SetEmpresa(2);
        out << QStringLiteral("switched: ") + cellText(GetEmpresa()) + u' ' + GetNomeEmpresa(2);
        // The IN-list store and the lookup the screens share.
        DeleteClausulaIn(7);
        InsertClausulaIn(7, Variant::fromInt32(10));
        InsertClausulaIn(7, Variant::fromString(QStringLiteral("dez")));
        Query in(QStringLiteral("Data_Base"));
        in.setSqlText(QStringLiteral("SELECT CHAVE, NUMERO, CARACTER FROM TAVRO.CLAUSULA_IN ORDER BY NUMERO, CARACTER"));
        in.open();
        out << rowsOf(in);
        out << QStringLiteral("lookup: ")
                   + cellText(BuscaCampo(QStringLiteral("TAVRO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                         QStringLiteral("CODIGO_EMPRESA"), QString(), Variant::fromInt32(kCompany)));
        return out;
    });
    EXPECT_TRUE(shown.contains(QStringLiteral("USER NAME=DEMO")));
    EXPECT_TRUE(shown.contains(QStringLiteral("DEFAULT COMPANY=%1").arg(kCompany)));
    EXPECT_TRUE(shown.contains(QStringLiteral("rows left: 0")));
    EXPECT_TRUE(shown.contains(QStringLiteral("user: DEMO")));
    EXPECT_TRUE(shown.contains(QStringLiteral("company: %1").arg(kCompany)));
    const auto switched = std::find_if(shown.begin(), shown.end(), [](const QString& l) { return l.startsWith(QLatin1String("switched: ")); });
    ASSERT_NE(switched, shown.end());
    EXPECT_TRUE(switched->startsWith(QLatin1String("switched: 2 ")) && switched->size() > 12) << qPrintable(*switched);
}

TEST_P(ModuleOnEitherEngine, LookupsOfTheFilterPanel)
{
    const struct {
        const char* name;
        QStringList statement;
    } lookups[] = {
        {"Q_Empresa", sql::Q_Empresa()},
        {"Q_Linha", sql::Q_Linha()},
        {"Q_LocalP", sql::Q_LocalP()},
        {"VerificaProducaoPorLocal", sql::VerificaProducaoPorLocal()},
    };
    const QStringList shown = onEngines([&] {
        QStringList out;
        for (const auto& lookup : lookups) {
            Query q(QStringLiteral("Data_Base"));
            q.setSqlText(lookup.statement.join(u'\n'));
            if (auto* p = q.findParam(QStringLiteral("codigo_empresa")))
                p->setValue(Variant::fromInt32(kCompany));
            q.open();
            const QStringList rows = rowsOf(q);
            EXPECT_FALSE(rows.isEmpty()) << lookup.name;
            out << QString::fromLatin1(lookup.name) + QStringLiteral(": %1 rows").arg(rows.size());
            out << rows;
        }
        return out;
    });
    EXPECT_FALSE(shown.isEmpty());
}

TEST_P(ModuleOnEitherEngine, ListsOfEveryTabInBothFormatsAndTheOrdersItems)
{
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
        {"itens produzidos", sql::Q_ItensProduzidos(), sql::List::ItensProduzidos},
    };
    // As the screen shows them: its binds, then the list's display patterns.
    auto shownRows = [](const QStringList& statement, sql::List list, const tavro::db::ParamValues& binds) {
        Query q(QStringLiteral("Data_Base"));
        q.setSqlText(statement.join(u'\n'));
        sql::declareFieldKinds(q, list);
        for (const auto& b : binds) {
            if (auto* p = q.findParam(b.name))
                p->setValue(b.value);
        }
        q.open();
        sql::applyDisplayFormats(q, list);
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.field(c).displayText();
            rows << cells.join(u'|');
        }
        // The lists order by date, place, family and product: rows equal in
        // those (users, orders) may come in any order, on either engine.
        rows.sort();
        return rows;
    };
    const QStringList shown = onEngines([&] {
        QStringList out;
        for (const auto& tab : tabs) {
            for (const char* formato : {"S", "A"}) {
                for (const double order : {100.0, 102.0}) {
                    const tavro::db::ParamValues binds{
                        {"CODIGO_EMPRESA", Variant(kCompany)},
                        {"DATA_INICIAL", Variant(tavro::db::DateTime::fromDate(2026, 11, 1))},
                        {"DATA_FINAL", Variant(tavro::db::DateTime::fromDate(2026, 11, 30))},
                        {"ID_LOCAL_PRODUCAO", Variant(0)},
                        {"ID_LINHA_PRODUCAO", Variant(0)},
                        {"CODIGO_FAMILIA", Variant(0)},
                        {"FORMATO", Variant(QString::fromLatin1(formato))},
                        {"sequencial", Variant(order)}};
                    try {
                        const QStringList rows = shownRows(tab.statement, tab.list, binds);
                        QString head = QString::fromUtf8(tab.tab) + u' ' + QLatin1String(formato);
                        if (tab.list == sql::List::ItensProduzidos)
                            head += u' ' + QString::number(order);
                        out << head + QStringLiteral(": %1 rows").arg(rows.size());
                        out << rows;
                    } catch (const tavro::db::Error& e) {
                        ADD_FAILURE() << tab.tab << ' ' << formato << ": " << qPrintable(e.message());
                    }
                    // Only the items depend on the order.
                    if (tab.list != sql::List::ItensProduzidos)
                        break;
                }
            }
        }
        return out;
    });
    for (const char* tab : {"entrada agrupado S", "produção S", "itens produzidos S 100"}) {
        const QString head = QString::fromUtf8(tab);
        const auto line = std::find_if(shown.begin(), shown.end(), [&](const QString& l) { return l.startsWith(head); });
        ASSERT_NE(line, shown.end()) << tab;
        EXPECT_FALSE(line->endsWith(QLatin1String(": 0 rows"))) << qPrintable(*line);
    }
}

TEST_P(ModuleOnEitherEngine, SearchDialogsOfTheScreenListTheSameRows)
{
    const QStringList shown = onEngines([] {
        QStringList out;
        // The order lookup: a word that matches two orders, a title click,
        // and the second one taken.
        TF_PesquisaGlobal5 orders;
        const QString text = sql::SpeedButton6Click({QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"), kCompany, 1, 0});
        whenShown(&orders, [&] {
            QTest::keyClicks(orders.Word_Search, QStringLiteral("OP 10"));
            QTest::keyClick(orders.Word_Search, Qt::Key_Return);
            out << QStringLiteral("orders:") << gridRows(orders.DBGrid1);
            clickTitle(orders.DBGrid1, 1);
            out << QStringLiteral("by title:") << gridRows(orders.DBGrid1);
            QTest::keyClick(orders.DBGrid1->view(), Qt::Key_Down);
            QTest::keyClick(orders.DBGrid1->view(), Qt::Key_Return);
        });
        out << QStringLiteral("order taken: ") + cellText(orders.Open(text, 1, 2, 1, pgWordSearch, QString()));

        // The family list, active ones first, then with the inactive ones.
        TF_PesquisaGlobal5Report families;
        families.parametrosPesquisa.Sql = sql::b_familiaClick();
        whenShown(&families, [&] {
            out << QStringLiteral("active families:") << gridRows(families.cxGrid1);
            QTest::mouseClick(families.chkInativos, Qt::LeftButton);
            out << QStringLiteral("every family:") << gridRows(families.cxGrid1);
        });
        families.Open();
        return out;
    });
    const qsizetype taken = shown.indexOf(QStringLiteral("order taken: 102"));
    EXPECT_GE(taken, 0) << qPrintable(shown.join(u'\n'));
    const qsizetype every = shown.indexOf(QStringLiteral("every family:"));
    ASSERT_GE(every, 0);
    EXPECT_EQ(shown.size() - every - 1, 4) << "the small fixture's four families";
}

// A server failure in an event handler reaches the module's error dialog
// with its Oracle code; the dialog shows the wording of that code.
TEST_P(ModuleOnEitherEngine, ServerErrorsReachTheErrorDialogWithTheirOracleCode)
{
    const struct {
        const char* statement;
        const char* code;
    } failures[] = {
        {"SELECT * FROM TAVRO.TABELA_QUE_NAO_EXISTE", "ORA-00942"},
        {"SELECT COLUNA_QUE_NAO_EXISTE FROM TAVRO_FIS.EMPRESA", "ORA-00904"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
        {"SELECT TO_NUMBER('doze') FROM DUAL", "ORA-01722"},
        {"SET ROLE TAVRO_USER IDENTIFIED BY errada", "ORA-01979"},
    };
    const QStringList shown = onEngines([&] {
        QStringList out;
        TF_Single_Form5 form;
        QString statement;
        tavro::ui::connectGuarded(form.B_Sair, &QAbstractButton::clicked, &form, [&] {
            Database::byName(QStringLiteral("Data_Base")).session()->backend().execute(statement, {});
        });
        showActive(&form);
        for (const auto& failure : failures) {
            statement = QString::fromLatin1(failure.statement);
            QString memo;
            ModalWatcher watcher([&](QWidget* w) {
                if (w == F_Erro)
                    memo = F_Erro->Memo1->toPlainText();
                ModalWatcher::close(w);
            });
            QTest::mouseClick(form.B_Sair, Qt::LeftButton);
            EXPECT_EQ(watcher.count(), 1) << failure.statement;
            const QString technical = F_Erro->sMensagemTecnica;
            EXPECT_TRUE(technical.startsWith(QLatin1String(failure.code)))
                << failure.statement << " → " << qPrintable(technical);
            EXPECT_FALSE(memo.isEmpty()) << failure.statement;
            out << technical.left(9) + QStringLiteral(" → ") + memo;
        }
        return out;
    });
    EXPECT_EQ(shown.size(), qsizetype(std::size(failures)));
}

// An accounting failure: the error dialog records the inconsistencies, lists
// them in the inconsistency window and clears them.
TEST_P(ModuleOnEitherEngine, TheAccountingRoadListsTheInconsistencies)
{
    const QStringList shown = onEngines([] {
        QStringList out;
        TF_Erro::setInconsistencyWindowFactory([] { return new TF_ProcessarContabilizacaoInconsistencia; });
        ModalWatcher watcher([&](QWidget* w) {
            if (auto* form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) {
                form->cxGrid1->query()->last();
                out << QStringLiteral("company: ") + form->sEmpresaContabil;
                out << gridRows(form->cxGrid1);
            }
            ModalWatcher::close(w);
        });
        F_Erro->Translate(nullptr, tavro::db::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento inconsistente")));
        TF_Erro::setInconsistencyWindowFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(watcher.count(), 1);
        out << QStringLiteral("left recorded: ")
                   + cellText(valueOf(QStringLiteral("SELECT COUNT(*) FROM TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")));
        return out;
    });
    ASSERT_GE(shown.size(), 3) << "the company, rows and what is left";
    EXPECT_EQ(shown.last(), QStringLiteral("left recorded: 0"));
}

INSTANTIATE_TEST_SUITE_P(Plant, ModuleOnEitherEngine, ::testing::Values(Engine::File, Engine::Server), engineName);

// Oracle's answers to single expressions, on either engine: its arithmetic on
// dates, its empty text that is null, its implicit conversions, its date
// checks with their codes and its number texts. Each row is what Oracle
// answers; an error is its code.
class OracleAnswersOnEitherEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        tavro::Settings::setFiles({});
        qputenv("TAVRO_DATABASE_ROLE_PASSWORD", pgtest::kRolePassword.toUtf8());
        if (GetParam() == Engine::Server) {
            m_server = std::make_unique<pgtest::ServerPlantDatabase>(tavro::plantdb::ServerRows::None);
            m_server->open(m_database, QStringLiteral("Oracle_Answers"));
        } else {
            m_database.setDatabaseName(QStringLiteral("Oracle_Answers"));
            m_database.setParams({QStringLiteral("SERVER NAME=") + m_file.path(), QStringLiteral("USER NAME=DEMO"),
                                  QStringLiteral("PASSWORD=") + pgtest::kDemoPassword});
            m_database.open();
        }
        tavro::host::prepareSession(m_database, kCompany);
    }
    void TearDown() override { m_database.close(); }

    // The first row's first cell as text, or the code of the error.
    static QString answer(const QString& statement, const tavro::db::ParamValues& binds = {})
    {
        try {
            Query q(QStringLiteral("Oracle_Answers"));
            q.setSqlText(statement);
            for (const auto& b : binds)
                q.paramByName(b.name).setValue(b.value);
            if (!statement.startsWith(QLatin1String("SELECT"))) {
                q.execSQL();
                return QStringLiteral("done");
            }
            q.open();
            return q.eof() ? QStringLiteral("<no rows>") : cellText(q.field(0).value());
        } catch (const tavro::db::Error& e) {
            return e.message().left(9);
        }
    }

    FilePlant m_file;
    std::unique_ptr<pgtest::ServerPlantDatabase> m_server;
    Database m_database;
};

TEST_P(OracleAnswersOnEitherEngine, ExpressionsAnswerAsOracleDoes)
{
    // RR takes the two digits into the century nearest today's year.
    const int century = QDate::currentDate().year() / 100 * 100;
    const int thisYear = QDate::currentDate().year() % 100;
    auto rr = [&](int yy) {
        int year = century + yy;
        if (thisYear < 50 && yy >= 50)
            year -= 100;
        else if (thisYear >= 50 && yy < 50)
            year += 100;
        return QString::number(year);
    };
    // Statements Oracle takes that nest deeply or carry long or odd texts.
    QString nested = QStringLiteral("SELECT 7 FROM DUAL");
    for (int i = 0; i < 17; ++i)
        nested = QStringLiteral("SELECT (%1) FROM DUAL").arg(nested);
    QString nvl = QStringLiteral("NULL");
    for (int i = 0; i < 40; ++i)
        nvl = QStringLiteral("NVL(%1, NULL)").arg(nvl);
    const QString longSearch = QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 'X' NOT LIKE '%%1%'").arg(QString(50001, u'a'));
    const Variant endOfJanuary(tavro::db::DateTime::fromDate(2026, 1, 31));
    const Variant lastDay(tavro::db::DateTime::fromDate(9999, 12, 31));
    const struct {
        QString statement;
        tavro::db::ParamValues binds;
        QString oracle;
        bool onServer = true;
    } cases[] = {
        // Dates: days between them, months between them, moved by months.
        {"SELECT TO_DATE('10/01/2026 12:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/01/2026', 'DD/MM/YYYY') FROM DUAL", {}, "9.5"},
        {"SELECT MONTHS_BETWEEN(TO_DATE('16/02/2026 12:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('01/01/2026', 'DD/MM/YYYY')) FROM DUAL", {}, "1.5"},
        {"SELECT MONTHS_BETWEEN(TO_DATE('28/02/2026 12:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('31/01/2026', 'DD/MM/YYYY')) FROM DUAL", {}, "1"},
        {"SELECT ADD_MONTHS(TO_DATE('31/01/2026', 'DD/MM/YYYY'), 1.9) FROM DUAL", {}, "2026-02-28T00:00:00"},
        {"SELECT ADD_MONTHS(TO_DATE('31/01/2026', 'DD/MM/YYYY'), -1.9) FROM DUAL", {}, "2025-12-31T00:00:00"},
        {"SELECT TO_CHAR(TO_DATE('01/01/1800', 'DD/MM/YYYY') + 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL", {}, "01/01/1800 01:00"},
        {"SELECT TO_CHAR(TO_DATE('01/01/1800 12:00', 'DD/MM/YYYY HH24:MI') - 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL", {}, "01/01/1800 11:00"},
        {"SELECT TO_CHAR(TO_DATE('01/05/2026', 'DD/MM/YYYY'), 'FMDD/MM') FROM DUAL", {}, "1/5"},
        {"SELECT TO_CHAR(TO_DATE('01/01/49', 'DD/MM/RR'), 'YYYY') FROM DUAL", {}, rr(49)},
        {"SELECT TO_CHAR(TO_DATE('01/01/50', 'DD/MM/RR'), 'YYYY') FROM DUAL", {}, rr(50)},
        {"SELECT :BD + 1 FROM DUAL", {{"BD", endOfJanuary}}, "2026-02-01T00:00:00"},
        // Dates Oracle refuses, each with its code.
        {"SELECT TO_DATE('01/01/2026x', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01830"},
        {"SELECT TO_DATE('01/01/0000', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01841"},
        {"SELECT TO_DATE('31/02/2026', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01839"},
        {"SELECT TO_DATE('01/13/2026', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01843"},
        {"SELECT TO_DATE('32/01/2026', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01847"},
        {"SELECT ROUND(TO_DATE('31/12/9999', 'DD/MM/YYYY'), 'YYYY') FROM DUAL", {}, "ORA-01841"},
        {"SELECT TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1 FROM DUAL", {}, "ORA-01841"},
        {"SELECT :BD + 1 FROM DUAL", {{"BD", lastDay}}, "ORA-01841"},
        {"INSERT INTO TAVRO.CLAUSULA_IN (CHAVE, DATA) VALUES (1, :BD + 1)", {{"BD", lastDay}}, "ORA-01841"},
        // The rest of the format model: names, the meridian, time left out,
        // exact mode, a text too short, an hour out of range; FM switched off.
        {"SELECT TO_DATE('15-mar-2026 03:04:05 PM', 'DD-MON-YYYY HH:MI:SS AM') FROM DUAL", {}, "2026-03-15T15:04:05"},
        {"SELECT TO_DATE('2026-03-15', 'YYYY-MM-DD HH24:MI') FROM DUAL", {}, "2026-03-15T00:00:00"},
        {"SELECT TO_DATE('15 de mar 2026', 'DD \"de\" MM YYYY') FROM DUAL", {}, "2026-03-15T00:00:00"},
        {"SELECT TO_DATE('15 of 03', 'DD \"de\" MM') FROM DUAL", {}, "ORA-01861"},
        {"SELECT TO_DATE('15/03', 'DD/MM/YYYY') FROM DUAL", {}, "ORA-01840"},
        {"SELECT TO_DATE('1/3/2026', 'FXDD/MM/YYYY') FROM DUAL", {}, "ORA-01862"},
        {"SELECT TO_DATE('29/02/2024 24:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", {}, "ORA-01850"},
        {"SELECT TO_DATE('29/02/2024', 'DD/MM/RRRR') FROM DUAL", {}, "2024-02-29T00:00:00"},
        {"SELECT TO_DATE('2026.060', 'YYYY.DDD') FROM DUAL", {}, "2026-03-01T00:00:00"},
        {"SELECT TO_CHAR(TO_DATE('05/03/2026', 'DD/MM/YYYY'), 'FMDD/FMMM/YYYY') FROM DUAL", {}, "5/03/2026"},
        {"SELECT ADD_MONTHS(TO_DATE('15/12/9999', 'DD/MM/YYYY'), 1) FROM DUAL", {}, "ORA-01841"},
        {"SELECT COUNT(*) FROM DUAL WHERE SYSDATE > '31/02/2026'", {}, "ORA-01839"},
        // Empty text is null.
        {"SELECT REPLACE('abc', 'b', NULL) FROM DUAL", {}, "ac"},
        {"SELECT REPLACE('abc', 'b') FROM DUAL", {}, "ac"},
        {"SELECT NVL(SUBSTR('abc', 5), 'null') FROM DUAL", {}, "null"},
        {"SELECT NVL(TRIM('   '), 'null') FROM DUAL", {}, "null"},
        {"SELECT NVL(REPLACE('b', 'b'), 'null') FROM DUAL", {}, "null"},
        // A null among GREATEST's or LEAST's arguments makes the answer null.
        {"SELECT GREATEST(1, NULL, 3) FROM DUAL", {}, "<null>"},
        {"SELECT LEAST(1, NULL, 3) FROM DUAL", {}, "<null>"},
        // Numbers: no integer overflow, and their text as Oracle writes it.
        {"SELECT 2147483647 + 1 FROM DUAL", {}, "2147483648"},
        {"SELECT 2147483647 * 2 FROM DUAL", {}, "4294967294"},
        {"SELECT 'x' || 0.5 FROM DUAL", {}, "x.5"},
        {"SELECT 'x' || 1.50 FROM DUAL", {}, "x1.5"},
        {"SELECT 'x' || -0.25 FROM DUAL", {}, "x-.25"},
        {"SELECT 'x' || (10 / 4) FROM DUAL", {}, "x2.5"},
        // Implicit conversions: text compared with a number is a number;
        // literals compare blank-padded.
        {"SELECT DECODE(1, '1', 'sim', 'não') FROM DUAL", {}, "sim"},
        {"SELECT CASE WHEN '1' IN (1, 2) THEN 'sim' ELSE 'não' END FROM DUAL", {}, "sim"},
        {"SELECT COUNT(*) FROM DUAL WHERE TO_CHAR(5) = :N", {{"N", Variant::fromDouble(5)}}, "1"},
        {"SELECT CASE WHEN 'a ' = 'a' THEN 'sim' ELSE 'não' END FROM DUAL", {}, "sim"},
        // Deep, long and odd statements run.
        {nested, {}, "7"},
        {"SELECT " + nvl.replace(QStringLiteral("NVL(NULL, NULL)"), QStringLiteral("NVL(NULL, 'fim')")) + " FROM DUAL", {}, "fim"},
        {"SELECT COUNT(*) FROM DUAL GROUP BY 1", {}, "1"},
        {"SELECT DUMMY, COUNT(*) FROM DUAL GROUP BY 1, DUMMY", {}, "X"},
        {longSearch, {}, "1"},
        {QStringLiteral("SELECT LENGTH('a") + QChar(0) + QStringLiteral("b') FROM DUAL"), {}, "3", false},
    };
    for (const auto& c : cases) {
        // The server's text holds no NUL.
        if (GetParam() == Engine::Server && !c.onServer)
            continue;
        EXPECT_EQ(answer(c.statement, c.binds).toStdString(), c.oracle.toStdString()) << qPrintable(c.statement);
    }
}

INSTANTIATE_TEST_SUITE_P(Plant, OracleAnswersOnEitherEngine, ::testing::Values(Engine::File, Engine::Server), engineName);

} // namespace
