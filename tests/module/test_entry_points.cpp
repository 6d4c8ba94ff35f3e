// The real shared library, loaded and driven through its three exports as
// the host does.

#include "ModuleTestSupport.h"

#include "module/K31904_TM22750.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"

#include <QFileInfo>
#include <QLocale>

#include <dlfcn.h>

using namespace tavro::db;

namespace {

// Drives the built library the way a separate host program does: it is opened with dlopen, its
// three exports are resolved by name, and they are called through function pointers. The fixture
// points the environment at a test database, and each test chooses when to load, so it can change
// that environment or the global formats first. Results are observed from outside, through Qt's
// top-level widgets, the database registry, the format settings and the host's own tables.
// Unloading runs LibExit before dlclose unless the test has already called it.
const QString kScreen = QStringLiteral("F_ConsultaEntradaProducaoDesossa");
const QStringList kStartUpWindows{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                  "F_PesquisaGlobal5Report", "F_Erro"};

// Matches by object name because the widgets are created inside the library, whose own reference
// variables are hidden. Invisible windows are listed too, so callers check existence by the size
// of the result and visibility separately.
QList<QWidget*> topLevels(const QString& objectName)
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName)
            found.append(w);
    }
    return found;
}

class EntryPointTest : public ::testing::Test {
protected:
    // Must stay the first member, since members are destroyed in reverse order of declaration.
    KeepFormatSettings formats; // destroyed last
    // Runs before any load(), so start-up code already finds these variables. The body can use
    // host although it is declared further down, because members are built before the body runs.
    EntryPointTest()
    {
        // Settings of the site the library reads when it connects by itself.
        env.set("TAVRO_DATABASE_SERVER", host.path());
        env.set("TAVRO_DATABASE_USER", QStringLiteral("tester"));
        env.set("TAVRO_DATABASE_PASSWORD", QStringLiteral("x"));
        env.set("TAVRO_DATABASE_ROLE_PASSWORD", QStringLiteral("y"));
    }
    // The destructor body runs before the members go, so the library is closed while env and host
    // still exist, even when an assertion ended the test early.
    ~EntryPointTest() override { unload(); }

    void load()
    {
        // RTLD_NOW makes an unresolved symbol fail here, with the dlerror() text, instead of at
        // some later call. RTLD_LOCAL keeps the library's symbols out of the global lookup scope.
        m_library = dlopen(TAVRO_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        // The names are unmangled, so the lookups succeed only while the exports have C linkage.
        dbSync = reinterpret_cast<DBSyncProc>(dlsym(m_library, "DBSync"));
        openScreen = reinterpret_cast<Ex_F_ConsultaEntradaProducaoDesossaProc>(
            dlsym(m_library, "Ex_F_ConsultaEntradaProducaoDesossa"));
        libExit = reinterpret_cast<LibExitProc>(dlsym(m_library, "LibExit"));
        ASSERT_TRUE(dbSync && openScreen && libExit);
    }
    // A second call returns early on the null handle, so a test may unload by hand and the
    // destructor then has nothing to do. LibExit has to come before dlclose, because its code
    // lives in the library.
    void unload()
    {
        if (!m_library)
            return;
        if (!m_exited)
            libExit();
        dlclose(m_library);
        m_library = nullptr;
    }
    // Runs LibExit but keeps the library mapped, so a test can look at the state between the two
    // steps. The flag stops unload() from calling LibExit again.
    void exit()
    {
        libExit();
        m_exited = true;
    }

    // Looks the object up anew on each call, so after a reload it gives the current one. A missing
    // database ends the test with a message instead of a null dereference.
    static Database& dataBase()
    {
        Database* db = Database::find(QStringLiteral("Data_Base"));
        if (!db)
            throw Error(QStringLiteral("no Data_Base"));
        return *db;
    }
    // Reaches the dispatcher by object name, as a child of the database's parent, and reads it
    // through Qt's property system. -1 means there is no dispatcher, which no expected language
    // equals.
    static int activeLanguage()
    {
        QObject* dispatcher = dataBase().parent()->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main"));
        return dispatcher ? dispatcher->property("activeLanguage").toInt() : -1;
    }

    EnvOverride env;
    HostDatabase host{QStringLiteral("tester"), HostDatabase::Tables::Plant};
    DBSyncProc dbSync = nullptr;
    Ex_F_ConsultaEntradaProducaoDesossaProc openScreen = nullptr;
    LibExitProc libExit = nullptr;

    void* m_library = nullptr;

private:
    bool m_exited = false;
};

// C++ functions are looked up by their mangled names, the form in which they would appear if
// exported. F_Erro is a global variable, and those keep their plain name.
TEST_F(EntryPointTest, OnlyTheEntryPointsAreVisible)
{
    load();
    // Module code linked into the library stays hidden, settings and language code included.
    for (const char* hidden : {"_ZN5tavro6module7startUpEv", "_Z19GetParametrosSessaov", "F_Erro",
                               "_ZN5tavro8Settings5valueERK7QStringS3_",
                               "_ZN5tavro4lang14LangDispatcher17setActiveLanguageEi"})
        EXPECT_EQ(dlsym(m_library, hidden), nullptr) << hidden;
}

TEST_F(EntryPointTest, LoadCreatesTheHiddenObjectsAndLibExitWithoutDBSyncReleasesThem)
{
    // The server path names a file that does not exist, so a connection made while loading would
    // show as an open database or a newly created file. It must be set before load().
    const QString nowhere = host.path() + QStringLiteral(".nao-existe");
    env.set("TAVRO_DATABASE_SERVER", nowhere);
    load();
    for (const QString& name : kStartUpWindows) {
        ASSERT_EQ(topLevels(name).size(), 1) << name.toStdString();
        EXPECT_FALSE(topLevels(name).first()->isVisible()) << name.toStdString();
    }
    EXPECT_FALSE(dataBase().isOpen());
    EXPECT_EQ(activeLanguage(), 1);

    exit();
    for (const QString& name : kStartUpWindows)
        EXPECT_TRUE(topLevels(name).isEmpty()) << name.toStdString();
    EXPECT_EQ(Database::find(QStringLiteral("Data_Base")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(EntryPointTest, DBSyncTakesTheSessionRowsOnceAndTheLanguageWithThem)
{
    // A computer set to C: the session's language decides how numbers read.
    tavro::db::FormatSettings::global() = tavro::db::FormatSettings::fromLocale(QLocale::c());
    load();
    // Written in the reverse of their order numbers, 2 before 1, so SERVER NAME standing first in
    // the parameters shows sorting by number, not by insertion.
    host.writeSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2);
    host.writeSessionRow(QStringLiteral("*BDE*SERVER NAME"), host.path(), 1);
    dbSync(nullptr, host.session(), nullptr);
    EXPECT_EQ(activeLanguage(), 3);
    EXPECT_EQ(tavro::db::FormatSettings::global().formatFloat(QStringLiteral("#,0.000"), 12105.94),
              QStringLiteral("12,105.940"));
    EXPECT_EQ(dataBase().session(), host.session());
    EXPECT_EQ(dataBase().params(), (QStringList{QStringLiteral("SERVER NAME=") + host.path(), "LANGUAGE=3"}));
    // Reading the rows also deletes them, which is why the next dbSync() finds none.
    EXPECT_EQ(host.count(QStringLiteral("SELECT COUNT(*) FROM tavro.tavro_session")), 0);

    // No fresh rows: nothing to take, and the language falls back to Portuguese.
    dbSync(nullptr, host.session(), nullptr);
    EXPECT_TRUE(dataBase().params().isEmpty());
    EXPECT_EQ(activeLanguage(), 1);
    const tavro::db::FormatSettings& portuguese = tavro::db::FormatSettings::global();
    // The comma and point in the mask stand for the separators in force, so the same mask that
    // gave 12,105.940 now gives 12.105,940.
    EXPECT_EQ(portuguese.formatFloat(QStringLiteral("#,0.000"), 12105.94), QStringLiteral("12.105,940"));
    EXPECT_EQ(portuguese.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(dataBase().session(), host.session());

    exit();
    // The host's session outlives the module.
    EXPECT_EQ(host.count(QStringLiteral("SELECT COUNT(*) FROM DUAL")), 1);
}

TEST_F(EntryPointTest, FailuresReachTheHostAsDatabaseErrors)
{
    load();
    EXPECT_THROW(dbSync(nullptr, nullptr, nullptr), DatabaseError);
    // Without its table the session read fails inside the library, and the exception has to cross
    // the library boundary with its type and message intact.
    host.exec({"DROP TABLE tavro.tavro_session"});
    try {
        dbSync(nullptr, host.session(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-00942"))) << e.what();
    }
}

TEST_F(EntryPointTest, ModalScreenOpensOnlyWithinThreeHoursOfTheServerClock)
{
    load();
    dbSync(nullptr, host.session(), nullptr);
    // One minute as a fraction of a day. The limit of three hours is 180 minutes, or 0.125 day, so
    // 179 minutes (about 0.1243) passes and 181 (about 0.1257) does not.
    const double minute = 1.0 / 1440;
    const struct {
        const char* what;
        double offsetDays;
        bool opens;
    } cases[] = {
        {"2h59 ahead", 179 * minute, true},
        {"2h59 behind", -179 * minute, true},
        {"3h01 ahead", 181 * minute, false},
        {"3h01 behind", -181 * minute, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.connection().setClockOffsetDays(c.offsetDays);
        // Has to exist before the modal call, which returns only once its window is closed. A new
        // one for each case starts with an empty list.
        ModalCloser closer;
        openScreen(nullptr, 1);
        ASSERT_EQ(closer.seen().size(), 1);
        const SeenWindow& seen = closer.seen().first();
        if (c.opens) {
            EXPECT_EQ(seen.objectName, kScreen);
            EXPECT_EQ(seen.title, QStringLiteral("Consulta de Produção da Desossa"));
            EXPECT_TRUE(seen.wasVisible);
        } else {
            EXPECT_EQ(seen.text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(seen.buttons, 1);
        }
        // Either way the screen is gone when the call returns.
        EXPECT_TRUE(topLevels(kScreen).isEmpty());
    }
}

TEST_F(EntryPointTest, ModelessScreensSkipTheClockAndLiveUntilUnload)
{
    load();
    dbSync(nullptr, host.session(), nullptr);
    // Five hours is beyond the limit, so a clock check would put up a message and the closer would
    // record it.
    host.connection().setClockOffsetDays(5.0 / 24);
    ModalCloser closer;
    openScreen(nullptr, 0);
    openScreen(nullptr, 0);
    EXPECT_TRUE(closer.seen().isEmpty());
    const QList<QWidget*> screens = topLevels(kScreen);
    ASSERT_EQ(screens.size(), 2);
    EXPECT_TRUE(screens.at(0)->isVisible() && screens.at(1)->isVisible());
    EXPECT_TRUE(screens.at(0)->close()); // hides it
    EXPECT_EQ(topLevels(kScreen).size(), 2);

    exit(); // leaves open screens alone
    EXPECT_EQ(topLevels(kScreen).size(), 2);
    // LibExit has already run, so this goes straight to dlclose, and that is what removes the
    // screens.
    unload();
    EXPECT_TRUE(topLevels(kScreen).isEmpty());
}

TEST_F(EntryPointTest, ScreenBeforeDBSyncConnectsWithTheSiteSettings)
{
    load();
    ModalCloser closer;
    openScreen(nullptr, 1);
    ASSERT_EQ(closer.seen().size(), 1);
    EXPECT_EQ(closer.seen().first().objectName, kScreen);
    // Opened from the design-time parameters: the connect-time company call ran.
    EXPECT_TRUE(dataBase().isOpen());
    EXPECT_FALSE(dataBase().isAdopted());
    // Asks over the connection the library opened by itself. A session with no company set answers
    // 0, so the 1 comes from the call made on connecting.
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(EntryPointTest, ReloadingStartsAfresh)
{
    load();
    dbSync(nullptr, host.session(), nullptr);
    // Leaves an open screen and an adopted session behind on purpose, so the second load would
    // reveal anything that survived the first.
    openScreen(nullptr, 0);
    unload();
    EXPECT_EQ(Database::find(QStringLiteral("Data_Base")), nullptr);
    load();
    EXPECT_EQ(topLevels(kScreen).size(), 0);
    EXPECT_FALSE(dataBase().isOpen());
    EXPECT_EQ(topLevels(QStringLiteral("F_Erro")).size(), 1);
}

} // namespace
