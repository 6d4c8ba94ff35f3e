// The data module: design-time parameters, the connect-time statements, the
// company call and the translation file.

#include "ModuleTestSupport.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_SharedSql.h"
#include "host/plantdb/Credentials.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/Localizer.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"

#include <QFile>

using namespace tavro::db;

namespace {

// Holds a host database, an empty program folder and the settings the module reads, given as
// environment variables. A test that needs other values or a translation file must set them before
// it calls create(). The members are destroyed in reverse order, so the database closes before the
// environment is put back.
class DataModuleTest : public ::testing::Test {
protected:
    DataModuleTest()
    {
        EXPECT_TRUE(programDir.isValid());
        tavro::Settings::setFiles({}); // only what the test sets
        env.set("TAVRO_DATABASE_SERVER", host.path());
        env.set("TAVRO_DATABASE_USER", QStringLiteral("tester"));
        env.set("TAVRO_DATABASE_PASSWORD", QStringLiteral("senha-do-usuario"));
        env.set("TAVRO_DATABASE_ROLE_PASSWORD", QStringLiteral("s3nh@ do papel"));
        // The database gets the same two passwords as the environment, so opening succeeds unless
        // a test changes one side.
        tavro::plantdb::credentials::setRolePassword(host.connection(), QStringLiteral("TAVRO_USER"),
                                             QStringLiteral("s3nh@ do papel"));
        tavro::plantdb::credentials::setUserPassword(host.connection(), QStringLiteral("tester"),
                                             QStringLiteral("senha-do-usuario"));
    }

    // Builds the module the way a program would. The program folder must be set before
    // DataModuleCreate, which looks there for the translation file. The connection is still closed
    // when this returns.
    std::unique_ptr<TDataModule_Library> create()
    {
        auto dm = std::make_unique<TDataModule_Library>();
        dm->setProgramDirectory(programDir.path());
        dm->DataModuleCreate();
        return dm;
    }
    // Must run before create(). The ASSERT leaves just this helper, not the test that called it.
    void writeTranslations(const QByteArray& bytes)
    {
        QFile f(programDir.filePath(QStringLiteral("traducaodevexpress.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The session company as the server package keeps it.
    static Variant sessionCompany(Database& db)
    {
        // Looks straight into the connection's package state. A company that was never set gives
        // null, which is how the tests tell that the company call did not run.
        return db.session()->backendAs<sqlite::EmbeddedConnection>()->packageState().value(
            QStringLiteral("TAVRO.PKG_TAVRO.EMPRESA"), Variant::null());
    }

    EnvOverride env;
    HostDatabase host;
    QTemporaryDir programDir;
};

TEST_F(DataModuleTest, CreatedClosedWithDesignTimeParametersFromTheSettings)
{
    auto dm = create();
    Database& db = *dm->Database1;
    // The name is found in capitals here and as Data_Base in the last test, so the lookup ignores
    // case.
    EXPECT_EQ(Database::find(QStringLiteral("DATA_BASE")), &db);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.driverName(), QStringLiteral("ORACLE"));
    // The order counts as well as the content: the next test drops DEFAULT COMPANY by removing the
    // last entry. Server, user and password come from the fixture's variables.
    EXPECT_EQ(db.params(), (QStringList{
                               QStringLiteral("SERVER NAME=") + host.path(),
                               "NET PROTOCOL=TNS",
                               "OPEN MODE=READ/WRITE",
                               "SCHEMA CACHE SIZE=8",
                               "LANGDRIVER=BLLT1PT0",
                               "SQLQRYMODE=SERVER",
                               "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
                               "SCHEMA CACHE TIME=-1",
                               "MAX ROWS=-1",
                               "BATCH COUNT=200",
                               "ENABLE SCHEMA CACHE=FALSE",
                               "SCHEMA CACHE DIR=",
                               "ENABLE BCD=FALSE",
                               "ENABLE INTEGERS=FALSE",
                               "LIST SYNONYMS=NONE",
                               "ROWSET SIZE=20",
                               "BLOBS TO CACHE=6144",
                               "BLOB SIZE=8192",
                               "USER NAME=tester",
                               "PASSWORD=senha-do-usuario",
                               "DEFAULT COMPANY=1",
                           }));
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_EQ(dm->siLangDispatcher_Main->languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    EXPECT_FALSE(dm->cxLocalizer->isActive()); // no translation file

    // With the variable gone and no settings file, the user falls back to the built-in name.
    // designTimeParams reads the settings anew at each call, so no new module is needed.
    qunsetenv("TAVRO_DATABASE_USER");
    EXPECT_TRUE(TDataModule_Library::designTimeParams().contains(QStringLiteral("USER NAME=tavro$admin")));
}

TEST_F(DataModuleTest, OpeningFromParametersSetsRoleLanguageSettingsAndCompany)
{
    // Only a number counts: 5 is taken, while a missing entry, a word and an empty value all give
    // company 1.
    const struct {
        const char* defaultCompany; // null: no entry
        double company;
    } cases[] = {{"5", 5}, {nullptr, 1}, {"abc", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultCompany ? c.defaultCompany : "(absent)");
        auto dm = create();
        QStringList params = TDataModule_Library::designTimeParams();
        // Takes off DEFAULT COMPANY=1 so that the case alone decides. It is added back in small
        // letters, and the result 5 shows that parameter names match in either case.
        params.removeLast();
        if (c.defaultCompany)
            params.append(QStringLiteral("default company=") + QString::fromUtf8(c.defaultCompany));
        dm->Database1->setParams(params);
        EXPECT_EQ(GetEmpresa(), Variant::fromInt32(static_cast<int>(c.company))); // opens the connection
        // The module opened this connection itself, the case in which the connect-time statements
        // run.
        EXPECT_FALSE(dm->Database1->isAdopted());
        // The national-language settings are the module's.
        EXPECT_EQ(dm->Database1->session()->backendAs<sqlite::EmbeddedConnection>()->state().nls.dateFormat,
                  QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
    }
}

TEST_F(DataModuleTest, RefusedRoleStopsTheSequenceAndLeavesTheConnectionOpen)
{
    const struct {
        const char* rolePassword;
        const char* message; // its beginning
    } cases[] = {
        {"errada", "ORA-01979"},
        // A double quote would end the quoted password and let the rest into the statement.
        {"errada\" IDENTIFIED BY \"s3nh@ do papel", "A senha do papel não pode conter aspas duplas."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rolePassword);
        // Overrides the good password from the fixture and has to come before create().
        env.set("TAVRO_DATABASE_ROLE_PASSWORD", QString::fromUtf8(c.rolePassword));
        auto dm = create();
        try {
            // Asking for the user opens the database, and with it starts the connect-time sequence
            // in which the role is set.
            GetUsuario();
            ADD_FAILURE() << "the role was granted";
        } catch (const tavro::db::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.what();
            // Neither message may repeat the password that was tried.
            EXPECT_FALSE(e.message().contains(QStringLiteral("errada")));
        }
        // The role comes before the company call, so its failure leaves the company unset while
        // the connection stays open.
        EXPECT_TRUE(dm->Database1->isOpen());
        EXPECT_TRUE(sessionCompany(*dm->Database1).isNull()); // no company call
    }
}

TEST_F(DataModuleTest, AdoptedSessionRunsNoConnectTimeStatements)
{
    env.set("TAVRO_DATABASE_ROLE_PASSWORD", QStringLiteral("errada")); // would fail if it ran
    auto dm = create();
    // The host keeps ownership of the session and the module only borrows it. The module is a
    // local of the test, so it is gone before the fixture destroys the session.
    dm->Database1->adoptHandle(host.session());
    EXPECT_EQ(GetUsuario(), QStringLiteral("TESTER"));
    EXPECT_TRUE(sessionCompany(*dm->Database1).isNull());
}

TEST_F(DataModuleTest, SetEmpresaSwitchesTheSessionCompany)
{
    auto dm = create();
    dm->Database1->adoptHandle(host.session());
    dm->SetEmpresa(7);
    EXPECT_EQ(GetEmpresa(), Variant::fromInt32(7));
    // The same company seen from both sides: GetEmpresa returns it as a 32-bit integer, the
    // package state holds it as the floating-point 7.0.
    EXPECT_EQ(sessionCompany(*dm->Database1), Variant(7.0));
}

TEST_F(DataModuleTest, TranslationFileBesideTheProgramActivatesTheSecondLanguage)
{
    // Sections count from 0 in file order, so index 1 is Portugues and Cancel becomes Cancelar.
    // The three texts differ, which shows which section was used.
    writeTranslations("[English]\nCancel=Cancel\n[Portugues]\nCancel=Cancelar\n[Espanol]\nCancel=Cancelar ES\n");
    auto dm = create();
    EXPECT_TRUE(dm->cxLocalizer->isActive());
    EXPECT_EQ(dm->cxLocalizer->languageIndex(), 1);
    EXPECT_EQ(tavro::lang::Localizer::text(QStringLiteral("Cancel")), QStringLiteral("Cancelar"));
    // The translation lasts as long as the module: once it is destroyed, the text is Cancel again.
    dm.reset();
    EXPECT_EQ(tavro::lang::Localizer::text(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}

TEST_F(DataModuleTest, UnreadableTranslationFileIsReportedAndTheModuleGoesOn)
{
    writeTranslations("[English]\nnot a translation\n");
    // Must exist before create(). The message box is modal and holds create() in its own event
    // loop, where the closer's timer still fires and presses OK; without it the test would hang.
    ModalCloser closer;
    auto dm = create();
    ASSERT_EQ(closer.seen().size(), 1);
    EXPECT_TRUE(closer.seen().first().text.contains(QStringLiteral("traducaodevexpress.ini"))) << closer.seen().first().text.toStdString();
    EXPECT_FALSE(dm->cxLocalizer->isActive());
    // The bad file costs only the translation: the database is registered under its name all the
    // same.
    EXPECT_EQ(Database::find(QStringLiteral("Data_Base")), dm->Database1);
}

} // namespace
