// Start-up, DBSync, the screen entry point and LibExit as the module's code
// runs them, with the module-wide references in view.

#include "ModuleTestSupport.h"

#include "app/ModuleApplication.h"
#include "app/ModuleReferences.h"
#include "data/U_Datamodule_Library.h"
#include "dialogs/C_PesquisaGlobal.h"
#include "dialogs/C_PesquisaGlobal2.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "forms/U_Erro.h"
#include "module/Lifecycle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "platform/ui/EventGuard.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

using namespace tavro::db;
namespace module = tavro::module;

namespace {

// Calls the module's start-up, DBSync, screen and exit functions directly instead of through the
// loaded library, so its global references can be compared with the objects ModuleApplication
// owns. The fixture starts the module before each of its tests and shuts it down afterwards.
// Control runs from startUp through dbSync and openScreen to libExit and shutDown: libExit
// releases the six start-up objects, while modeless screens stay until shutDown. The other tests
// cover the texts of Qt's dialogs and the clock tolerance.
struct Probe : QObject {
    bool seenInReference = false;
    void FormCreate();
};
// At namespace scope because the creation handler takes no argument and has to find the reference
// by itself, as the module's forms do with theirs.
Probe* probeReference = nullptr;
// Defined outside the struct because it needs probeReference, which in turn needs the type. It
// records whether the reference already pointed at this object when the handler ran.
void Probe::FormCreate()
{
    seenInReference = probeReference == this;
}

class LifecycleTest : public ::testing::Test {
protected:
    // Has to stay ahead of env and host for the reverse order of destruction. It also outlives
    // shutDown(), which runs in the destructor body.
    KeepFormatSettings formats; // destroyed last
    // Settings files and environment are set before startUp(), so the start-up code runs with the
    // test's values in place.
    LifecycleTest()
    {
        tavro::Settings::setFiles({});
        env.set("TAVRO_DATABASE_SERVER", host.path());
        env.set("TAVRO_DATABASE_USER", QStringLiteral("tester"));
        module::startUp();
    }
    // Also runs after tests that called libExit() or shutDown() themselves, so shutting down twice
    // has to be harmless.
    ~LifecycleTest() override { module::shutDown(); }

    // The array is rebuilt on each call and so holds the references' present values, which the
    // destruction handlers depend on. Indexes 0 to 5 follow the order of creation.
    const void* reference(int index) const
    {
        const void* refs[] = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
                              F_Erro, DataModule_Library};
        return refs[index];
    }

    EnvOverride env;
    HostDatabase host{QStringLiteral("tester"), HostDatabase::Tables::Plant};
};

TEST_F(LifecycleTest, StartUpCreatesTheSixObjectsHiddenInOrderAndLibExitReleasesThemInOrder)
{
    ModuleApplication* app = ModuleApplication::instance();
    ASSERT_NE(app, nullptr);
    // Kept as a separate list, because libExit() empties the application's own while the objects
    // are released.
    const QList<QObject*> owned = app->ownedObjects();
    QStringList names;
    for (QObject* o : owned)
        names.append(o->objectName());
    const QStringList order{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                            "F_PesquisaGlobal5Report", "F_Erro", "DataModule_Library"};
    EXPECT_EQ(names, order);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(owned.at(i), reference(i)) << i;
    for (QWidget* w : {static_cast<QWidget*>(F_PesquisaGlobal), static_cast<QWidget*>(F_PesquisaGlobal2),
                       static_cast<QWidget*>(F_PesquisaGlobal5), static_cast<QWidget*>(F_PesquisaGlobal5Report)}) {
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Pesquisa "));
    }
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_FALSE(DataModule_Library->Database1->isOpen());
    // The exception handler arrives with dbSync(), not with start-up.
    EXPECT_FALSE(tavro::ui::hasExceptionHandler());
    EXPECT_EQ(FormatSettings::global().shortDateFormat, QStringLiteral("dd/mm/yyyy"));

    // Each reference is already clear when its object goes.
    QStringList destroyed;
    for (int i = 0; i < 6; ++i) {
        // QObject emits destroyed from its base destructor, when the derived part is already gone,
        // so the handler uses only the index and the name. The index is captured by value because
        // the handlers run long after the loop has ended.
        QObject::connect(owned.at(i), &QObject::destroyed, [&, i] {
            destroyed.append(order.at(i));
            EXPECT_EQ(reference(i), nullptr) << order.at(i).toStdString();
        });
    }
    module::libExit();
    EXPECT_EQ(destroyed, order);
    EXPECT_EQ(Database::find(QStringLiteral("Data_Base")), nullptr);
    EXPECT_TRUE(app->ownedObjects().isEmpty());
    // The objects dbSync() works on have just been released, and it has to report that as an error
    // instead of using a cleared reference.
    EXPECT_THROW(module::dbSync(nullptr, host.session(), nullptr), Error);
    module::libExit(); // a second call finds nothing to release
}

TEST_F(LifecycleTest, StartUpSetsTheShortDateFormatOnly)
{
    // The fixture has already started the module, so it is shut down and started again from a date
    // format that start-up would not leave behind.
    module::shutDown();
    FormatSettings& fs = FormatSettings::global();
    const FormatSettings before = fs;
    fs.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    module::startUp();
    EXPECT_EQ(fs.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fs.dateSeparator, before.dateSeparator);
    EXPECT_EQ(fs.decimalSeparator, before.decimalSeparator);
}

// Qt's own dialogs and buttons speak Portuguese once the module is loaded,
// whatever the computer's locale.
TEST_F(LifecycleTest, QtsOwnDialogsSpeakPortugueseOnceTheModuleIsLoaded)
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // Button texts may carry an ampersand that marks the shortcut key, so it is removed before
    // comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Salvar"));

    QPrintDialog print;
    print.setOption(QAbstractPrintDialog::PrintToFile, true);
    QStringList texts;
    // The print dialog offers no access to its inner buttons, so they are collected from its child
    // objects.
    for (const QAbstractButton* b : print.findChildren<QAbstractButton*>())
        texts << b->text().remove(QLatin1Char('&'));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join(QLatin1Char('|')).toStdString();
    // Shown without exec(), so the test is not blocked and can dismiss the dialog itself.
    print.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&print));
    print.reject();
}

// Creation handlers may use the global reference of their own form, so createForm() has to store
// the pointer before it calls the handler.
TEST_F(LifecycleTest, CreatedObjectIsInItsReferenceBeforeItsCreationHandlerRuns)
{
    Probe* p = ModuleApplication::instance()->createForm(probeReference);
    EXPECT_TRUE(p->seenInReference);
    EXPECT_TRUE(ModuleApplication::instance()->owns(p));
}

TEST_F(LifecycleTest, DBSyncTakesParametersAndLanguageFromTheSessionRows)
{
    // Only a whole number is taken as a language: 2.5 and x fall back to 1, as does a missing row.
    // The number is not checked against the known languages, so 9 goes through.
    const struct {
        const char* language; // null: no row
        int expected;
    } cases[] = {{"3", 3}, {nullptr, 1}, {"2.5", 1}, {"x", 1}, {"", 1}, {"9", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(no row)");
        // 2 is not among the expected results, so every outcome, the fallback to 1 included, must
        // have been set by this dbSync().
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(2);
        // Written anew for each case because dbSync() consumes the rows.
        host.writeSessionRow(QStringLiteral("*BDE*SERVER NAME"), host.path(), 1);
        if (c.language)
            host.writeSessionRow(QStringLiteral("*BDE*LANGUAGE"), QString::fromUtf8(c.language), 2);
        module::dbSync(nullptr, host.session(), nullptr);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), c.expected);
        Database& db = *DataModule_Library->Database1;
        EXPECT_EQ(db.session(), host.session());
        EXPECT_TRUE(db.isAdopted());
        QStringList expectedParams{QStringLiteral("SERVER NAME=") + host.path()};
        // The parameter keeps the text as it was written, even when it is unusable as a language:
        // x gives LANGUAGE=x while the active language is 1.
        if (c.language)
            expectedParams.append(QStringLiteral("LANGUAGE=") + QString::fromUtf8(c.language));
        // The design-time entries are gone, DEFAULT COMPANY with them.
        EXPECT_EQ(db.params(), expectedParams);
    }
    EXPECT_TRUE(tavro::ui::hasExceptionHandler());
    EXPECT_NE(ModuleApplication::instance()->handle(), nullptr);
    EXPECT_FALSE(ModuleApplication::instance()->handle()->isVisible());
}

TEST_F(LifecycleTest, DBSyncClosesTheQueriesOfAnOpenScreen)
{
    module::dbSync(nullptr, host.session(), nullptr);
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT 1 X FROM DUAL"));
    q.open();
    // Hands over the same session again; open queries are closed even though the connection does
    // not change.
    module::dbSync(nullptr, host.session(), nullptr);
    EXPECT_FALSE(q.isActive());
    // The host's session is still its own and open.
    EXPECT_EQ(host.count(QStringLiteral("SELECT COUNT(*) FROM DUAL")), 1);
}

TEST_F(LifecycleTest, ModelessScreensCoexistAndTheReferenceFollowsTheNewest)
{
    module::dbSync(nullptr, host.session(), nullptr);
    host.connection().setClockOffsetDays(5.0 / 24); // no check without modal
    module::openScreen(nullptr, 0);
    // QPointer turns null when its object is destroyed, which lets the test tell a hidden screen
    // from a deleted one.
    QPointer<TF_ConsultaEntradaProducaoDesossa> first = F_ConsultaEntradaProducaoDesossa;
    // Overwrites the global reference, but the first screen lives on in the application's care.
    module::openScreen(nullptr, 0);
    QPointer<TF_ConsultaEntradaProducaoDesossa> second = F_ConsultaEntradaProducaoDesossa;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Consulta de Produção da Desossa"));
    EXPECT_EQ(second->size(), QSize(1143, 636));

    // Closing hides; the screen stays until the module is unloaded.
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(first);
    // Releases the start-up objects only; both screens survive it and go with shutDown().
    module::libExit();
    EXPECT_TRUE(first && second);
    module::shutDown();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(LifecycleTest, ModalScreenIsDestroyedAndItsReferenceCleared)
{
    module::dbSync(nullptr, host.session(), nullptr);
    QPointer<QWidget> shown;
    {
        // Must be in place before the modal call, which would otherwise wait for someone to close
        // the window.
        ModalCloser closer;
        module::openScreen(nullptr, 1);
        ASSERT_EQ(closer.seen().size(), 1);
        EXPECT_EQ(closer.seen().first().objectName, QStringLiteral("F_ConsultaEntradaProducaoDesossa"));
        EXPECT_TRUE(closer.seen().first().wasVisible);
    }
    EXPECT_EQ(F_ConsultaEntradaProducaoDesossa, nullptr);
    // Six are the start-up objects alone, so the modal screen is not left in the application's
    // list.
    EXPECT_TRUE(ModuleApplication::instance()->ownedObjects().size() == 6);

    // A failing server-time query reaches the caller; the screen goes as well.
    DataModule_Library->Database1->releaseHandle();
    DataModule_Library->Database1->setParams({QStringLiteral("SERVER NAME=")});
    EXPECT_THROW(module::openScreen(nullptr, 1), DatabaseError);
    EXPECT_EQ(F_ConsultaEntradaProducaoDesossa, nullptr);
    EXPECT_EQ(ModuleApplication::instance()->ownedObjects().size(), 6);
}

TEST(ClockCheckTest, ThreeHoursEitherWayPassWithStrictComparisons)
{
    // 0.125 day is exactly three hours and adds to 46000 without rounding, so the limit itself is
    // tested and passes. The step of 1/1024 day, about 84 seconds, is enough to fail on either
    // side.
    const double local = 46000.0; // exact binary fractions below
    const struct {
        double serverMinusLocal;
        bool differs;
    } cases[] = {
        {0, false},          {0.125, false},          {-0.125, false},
        {0.1240, false},     {-0.1240, false},        {0.125 + 1.0 / 1024, true},
        {-0.125 - 1.0 / 1024, true}, {5.0, true},     {-5.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverMinusLocal);
        EXPECT_EQ(module::serverClockDiffers(DateTime(local + c.serverMinusLocal), DateTime(local)), c.differs);
    }
}

} // namespace
