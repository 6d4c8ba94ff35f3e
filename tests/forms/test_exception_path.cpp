// The module's exception path: before DBSync a failure of a window's
// handler shows in the platform's message box; after it, in the error
// dialog with the database's wording. A silent abort shows nothing.

#include "app/ModuleReferences.h"
#include "forms/C_Form5.h"
#include "forms/U_Erro.h"
#include "tests/common/WidgetTestSupport.h"
#include "module/Lifecycle.h"
#include "platform/db/Query.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolBar.h"
#include "tests/module/ModuleTestSupport.h"

#include <QPlainTextEdit>

using namespace tavro::db;
namespace module = tavro::module;

namespace {

class ExceptionPath : public ::testing::Test {
protected:
    ExceptionPath()
    {
        tavro::Settings::setFiles({});
        env.set("TAVRO_DATABASE_SERVER", host.path());
        env.set("TAVRO_DATABASE_USER", QStringLiteral("tester"));
        module::startUp();
        // A window of the module whose button fails as told.
        tavro::ui::connectGuarded(form.B_Sair, &QAbstractButton::clicked, &form, [this] {
            if (abort)
                throw Abort();
            Query q(QStringLiteral("Data_Base"));
            q.sql().add(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"));
            q.open();
        });
    }
    ~ExceptionPath() override { module::shutDown(); }

    EnvOverride env;
    HostDatabase host;
    TF_Single_Form5 form;
    bool abort = false;
};

} // namespace

TEST_F(ExceptionPath, BeforeDBSyncThePlatformsMessageBoxAfterItTheErrorDialog)
{
    // Until DBSync: the event guard's own handling, no handler installed.
    ASSERT_FALSE(tavro::ui::hasExceptionHandler());
    showActive(&form);
    {
        ModalWatcher watcher;
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        ASSERT_EQ(watcher.messages().size(), 1); // a message box
        EXPECT_TRUE(watcher.messages().first().startsWith(QStringLiteral("ORA-")));
        EXPECT_FALSE(F_Erro->isVisible());
    }

    host.writeSessionRow(QStringLiteral("*BDE*SERVER NAME"), host.path(), 1);
    module::dbSync(nullptr, host.session(), nullptr);
    showActive(&form);
    QString shown;
    {
        ModalWatcher watcher([&](QWidget* w) {
            if (w == F_Erro)
                shown = F_Erro->Memo1->toPlainText();
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        });
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        EXPECT_EQ(watcher.count(), 1);
        abort = true;
        QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        EXPECT_EQ(watcher.count(), 1);
    }
    EXPECT_TRUE(F_Erro->sMensagemTecnica.startsWith(QStringLiteral("ORA-")));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, F_Erro->sMensagemTecnica);
}
