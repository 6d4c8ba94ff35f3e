// Long searches keep the screen alive: past a moment the list's statement
// runs off the window's thread under a progress box that cancels it; quick
// ones show nothing and give the same rows as before.

#include "ScreenDriving.h"
#include "ScreenSqlFixture.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/common/WidgetTestSupport.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/ProgressBox.h"
#include "platform/ui/ToolBar.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace screens_test;
using Screen = TF_ConsultaEntradaProducaoDesossa;
using tavro::ui::ProgressBox;

namespace {

// The production list's parameters, over a count that would take hours.
const QString kSlowStatement = QStringLiteral(
    "WITH SEQ (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM SEQ WHERE I < 4000000000)\n"
    "SELECT COUNT(*) AS CODIGO_PRODUTO FROM SEQ\n"
    "WHERE :codigo_empresa >= 0 AND :data_inicial <= :data_final AND :ID_LOCAL_PRODUCAO >= 0\n"
    "  AND :ID_LINHA_PRODUCAO >= 0 AND :CODIGO_FAMILIA >= 0 AND :formato IS NOT NULL");

// The screen with the box over it, as the user sees them.
QPixmap boxOverScreen(QWidget* screen, QWidget* box)
{
    QPixmap picture = screen->grab();
    QPainter painter(&picture);
    painter.drawPixmap(box->mapToGlobal(QPoint(0, 0)) - screen->mapToGlobal(QPoint(0, 0)), box->grab());
    return picture;
}

class LongSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro::ui::enableProgressBoxes(true);
        plant.exec(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1); END;"));
        plant.insert("TAVRO_PCP.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"PRODUCAO_POR_LOCAL", 1}});
        plant.order(500, 1, 100, nov(10));
        plant.weighing({.id = 1, .order = 500, .peso = 100});
        plant.weighing({.id = 2, .order = 500, .product = 2, .peso = 98});
        plant.lot({.id = 1, .peso = 20});
        plant.lot({.id = 2, .product = 4, .when = at(11, 9), .peso = 22});
    }

    void TearDown() override
    {
        screen.reset();
        tavro::ui::enableProgressBoxes(false);
    }

    // The production tab searched for November 2026.
    void showProduction()
    {
        screen = std::make_unique<Screen>();
        showActive(screen.get());
        typeDate(screen->dtInicial, QStringLiteral("01112026"));
        typeDate(screen->dtFinal, QStringLiteral("30112026"));
        QTabBar* bar = screen->pgCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Screen::TabProducao).center()); // searches
    }

    void search() { QTest::mouseClick(screen->B_Localiza, Qt::LeftButton); }

    // Whether the session answers a statement at once.
    int lotCount()
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().add(QStringLiteral("SELECT COUNT(*) N FROM TAVRO_PCP.LOTE_ENTRADA"));
        q.open();
        return q.fieldByName(QStringLiteral("N")).asInteger();
    }

    PlantFixture plant;
    std::unique_ptr<Screen> screen;
};

TEST_F(LongSearch, AQuickSearchShowsNoBoxAndListsWhatTheScreenListedBefore)
{
    // The same search with the statement on the window's thread, as before.
    tavro::ui::enableProgressBoxes(false);
    showProduction();
    const QStringList before = rowsOf(*screen->Q_Producao);
    ASSERT_FALSE(before.isEmpty());

    tavro::ui::enableProgressBoxes(true);
    ModalWatcher watcher;
    search();
    EXPECT_EQ(watcher.count(), 0);
    ASSERT_TRUE(screen->Q_Producao->isActive());
    EXPECT_EQ(rowsOf(*screen->Q_Producao), before);
    EXPECT_TRUE(screen->b_imprime->isEnabled());
}

TEST_F(LongSearch, ASlowSearchIsCancelledFromItsBoxAndTheScreenSearchesAgain)
{
    enum class Way { Button, Escape, ClosingTheWindow };
    const struct Case {
        Way way;
        const char* name;
    } cases[] = {
        {Way::Button, "Cancelar"},
        {Way::Escape, "Escape"},
        {Way::ClosingTheWindow, "closing the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showProduction();
        ASSERT_TRUE(screen->Q_Producao->isActive());
        const QStringList rows = rowsOf(*screen->Q_Producao);
        const QDate from = screen->dtInicial->date();
        const QStringList statement = screen->Q_Producao->sql().lines();
        screen->Q_Producao->sql().setText(kSlowStatement);

        QStringList texts;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<ProgressBox*>(modal);
            if (!box) {
                ModalWatcher::close(modal);
                return;
            }
            for (QLabel* label : box->findChildren<QLabel*>())
                texts << label->text();
            if (c.way == Way::Button) {
                saveShot(screen.get(), QStringLiteral("long_search_screen")); // the window alone
                boxOverScreen(screen.get(), box)
                    .save(QDir(qEnvironmentVariableIsSet("TAVRO_SHOTS") ? qEnvironmentVariable("TAVRO_SHOTS")
                                                                          : QDir::tempPath() + QStringLiteral("/shots/dialogs"))
                              .filePath(QStringLiteral("long_search_box.png")));
                QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
            } else if (c.way == Way::Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                screen->close();
            }
        });
        search();

        // Only the box came up: no error dialog; it is gone now.
        ASSERT_EQ(watcher.count(), 1);
        EXPECT_TRUE(watcher.messages().isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(texts.contains(QStringLiteral("Localizando…"))) << texts.join(u'/').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Produção")));
        // The list closed, nothing to print, the filters as they were.
        EXPECT_FALSE(screen->Q_Producao->isActive());
        EXPECT_FALSE(screen->b_imprime->isEnabled());
        EXPECT_EQ(screen->dtInicial->date(), from);
        EXPECT_EQ(lotCount(), 2);

        if (c.way == Way::ClosingTheWindow) {
            // The close the box held back comes once the search has stopped.
            for (int i = 0; i < 250 && screen->isVisible(); ++i)
                QTest::qWait(20);
            EXPECT_FALSE(screen->isVisible());
            continue;
        }
        screen->Q_Producao->sql().setLines(statement);
        ModalWatcher again;
        search();
        EXPECT_EQ(again.count(), 0);
        ASSERT_TRUE(screen->Q_Producao->isActive());
        EXPECT_EQ(rowsOf(*screen->Q_Producao), rows);
        EXPECT_TRUE(screen->b_imprime->isEnabled());
    }
}

// Off the window's thread a database error still reaches the error handling.
TEST_F(LongSearch, ADatabaseErrorStillReachesTheErrorHandling)
{
    showProduction();
    ASSERT_TRUE(screen->Q_Producao->isActive());
    plant.exec(QStringLiteral("DROP VIEW TAVRO.EMPRESAS_PERMITIDAS"));
    ModalWatcher watcher;
    search();
    ASSERT_EQ(watcher.messages().size(), 1);
    EXPECT_TRUE(watcher.messages().first().startsWith(QStringLiteral("ORA-"))) << watcher.messages().first().toStdString();
    EXPECT_FALSE(screen->Q_Producao->isActive());
}

} // namespace
