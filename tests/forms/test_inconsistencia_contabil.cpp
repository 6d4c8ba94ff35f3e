// The accounting inconsistency list on the plant schema: its layout, its
// list as the grid shows it, and the company and period texts it prints.

#include "tests/common/WidgetTestSupport.h"
#include "tests/common/QtPrinters.h"
#include "tests/db/TestDatabase.h"

#include "forms/U_Erro.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/plantdb/PlantDb.h"
#include "platform/db/Query.h"
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ToolBar.h"

#include <QHeaderView>
#include <QMimeData>
#include <QTableView>

using namespace tavro::db;
using tavro::ui::DataGrid;

namespace {

// Each test builds the inconsistency window over a test database prepared in SetUp: the schema,
// its small fixture, a fixed server day, company 1 and four rows of known content. The window runs
// its query and reads its company and period texts while it is being constructed, so the session
// has to be set up before a test creates one. The tests then read the grid, the query and the
// texts straight from the window, or reach it through the error dialog. The date formats are
// global state, which SetUp changes and TearDown puts back.
class InconsistenciaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first change, because the format settings are shared by the whole
        // process and the expected texts, such as 15/03/2026, depend on them.
        saved = FormatSettings::global();
        FormatSettings::global().dateSeparator = QLatin1Char('/');
        FormatSettings::global().shortDateFormat = QStringLiteral("dd/mm/yyyy");
        tavro::plantdb::createSchema(db.connection());
        tavro::plantdb::buildSmallFixture(db.connection());
        // The server's clock on a fixed day, whatever the machine's.
        const double serverNow = DateTime::fromDateTime(2026, 3, 15, 10, 30, 0).days();
        // The offset is a difference in days: with the machine at 14/03/2026 10:30 it is 1.0. It
        // is taken once, so the server's clock runs on from 10:30 and stays on the 15th for the
        // length of a test.
        db.connection().setClockOffsetDays(serverNow - DateTime::currentDateTime().days());
        setCompany(1);
        // The phrase has 46 characters with its closing space, so eight of them make 368, well
        // over the 250 the grid shows.
        longText = QStringLiteral("Conta contábil inexistente para o lançamento. ").repeated(8);
        // The rows go in out of order, so the list has to sort them itself. One belongs to company
        // 2 although the session is on company 1: the list is expected to show it as well.
        insert(1, "02/03/2026 00:00:00", 5001, "NOTA FISCAL", "NF 123", longText);
        insert(1, "01/03/2026 14:20:00", 5002, "PRODUCAO", "OP 77", "Centro de custo inativo");
        insert(2, "02/03/2026 00:00:00", 5003, "ESTOQUE", "AJ 9", "Histórico padrão ausente");
        insert(1, "02/03/2026 00:00:00", 5004, "AJUSTE", "AJ 10", "Período contábil fechado");
    }
    void TearDown() override { FormatSettings::global() = saved; }

    void setCompany(int company)
    {
        db.connection().execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.Set_Empresa(%1); END;").arg(company), {});
    }
    // The date must be written as the TO_DATE mask reads it. The statement names no columns, so
    // the six values have to follow the column order of the table.
    void insert(int company, const char* date, int key, const char* kind, const char* document, const QString& text)
    {
        db.connection().execute(
            QStringLiteral("INSERT INTO TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES "
                           "(:E, TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS'), :C, :K, :DOC, :T)"),
            {{QStringLiteral("E"), Variant(company)}, {QStringLiteral("D"), Variant(date)},
             {QStringLiteral("C"), Variant(key)}, {QStringLiteral("K"), Variant(kind)},
             {QStringLiteral("DOC"), Variant(document)}, {QStringLiteral("T"), Variant(text)}});
    }

    FormatSettings saved;
    TestDatabase db;
    QString longText;
};

TEST_F(InconsistenciaTest, IsBuiltFromItsSettings)
{
    TF_ProcessarContabilizacaoInconsistencia form;
    showActive(&form);
    EXPECT_EQ(form.windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(form.size(), QSize(885, 560));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);

    // Tool bar: exit, a divider, print.
    const QList<QWidget*> items = form.ToolBar1->items();
    const int sair = items.indexOf(form.B_Sair);
    // indexOf gives -1 for a button that is not on the bar. The two value() calls after it return
    // null past the end of the list, so a short bar fails the comparison instead of reading out of
    // range.
    ASSERT_GE(sair, 0);
    ASSERT_EQ(items.value(sair + 1), form.ToolButton1);
    ASSERT_EQ(items.value(sair + 2), form.B_Imprime);
    EXPECT_EQ(form.B_Sair->caption(), "&Sair");
    EXPECT_EQ(form.B_Imprime->caption(), "&Imprime");
    EXPECT_EQ(form.B_Imprime->hint(), "Imprimir o relatório");
    EXPECT_EQ(form.B_Imprime->objectName(), "B_Imprime");

    DataGrid* grid = form.cxGrid1;
    const QStringList captions{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    const QStringList fields{"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO"};
    // Only five widths, 491 pixels together; the sixth column has none of its own and is checked
    // against what is left of the viewport.
    const QList<int> widths{76, 74, 69, 126, 146};
    ASSERT_EQ(grid->columnCount(), 6);
    int used = 0;
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid->column(c).caption, captions[c]);
        EXPECT_EQ(grid->column(c).fieldName, fields[c]);
        // The view's model has one section ahead of the data columns, so grid column c is header
        // section c + 1.
        const auto alignment = Qt::Alignment(
            grid->view()->model()->headerData(c + 1, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        // The mask drops the vertical flags, so only the horizontal alignment is compared.
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << "header of " << c;
        if (c < 5) {
            EXPECT_EQ(grid->columnWidth(c), widths[c]);
            used += widths[c];
        }
    }
    // "Descrição" takes the rest of the grid's width.
    EXPECT_EQ(grid->columnWidth(5), grid->viewport()->width() - used);
    EXPECT_TRUE(grid->isGroupPanelVisible());
    EXPECT_TRUE(grid->isFooterVisible());
    EXPECT_EQ(grid->footerText(0), "Total:4");
    // Header and footer are separate widgets; both corners are mapped into the grid before their
    // left edges can be compared.
    EXPECT_EQ(grid->footer()->mapTo(grid, grid->footerRect(0).topLeft()).x(),
              grid->header()->mapTo(grid, grid->headerRect(0).topLeft()).x());
    // The grid fills the window under the tool bar.
    EXPECT_EQ(grid->geometry().top(), form.Panel_ToolBar->geometry().bottom() + 1);
    // QRect::bottom() is top + height - 1, so a grid reaching the window's lower edge ends at
    // height() - 1.
    EXPECT_EQ(grid->geometry().bottom(), form.height() - 1);
    EXPECT_EQ(grid->width(), form.width());
    form.grab().save(shotPath(QStringLiteral("inconsistencias_contabeis")));
}

TEST_F(InconsistenciaTest, ListsTheTableByDateThenKindWithTheTextCut)
{
    TF_ProcessarContabilizacaoInconsistencia form;
    ASSERT_TRUE(form.Q_Inconsistencia->isActive()) << "open from creation";
    // simplified() folds line breaks and runs of blanks, so the layout of the SQL text does not
    // matter here.
    EXPECT_EQ(form.Q_Inconsistencia->sql().text().simplified(),
              "SELECT i.*, substr(i.descricao_erro, 1, 250) descricao FROM tavro_fis.inconsistencia_contabilizacao i "
              "ORDER BY i.data, i.especie");
    DataGrid* grid = form.cxGrid1;
    ASSERT_EQ(grid->rowCount(), 4);
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << grid->cellText(r, 1) + QLatin1Char('|') + grid->cellText(r, 3) + QLatin1Char('|') + grid->cellText(r, 2);
    // The row of 01/03 comes first and shows its time, as it is not midnight. The other three
    // share one date and are ordered by kind: AJUSTE, ESTOQUE, NOTA FISCAL.
    EXPECT_EQ(rows, (QStringList{"01/03/2026 14:20:00|PRODUCAO|5002", "02/03/2026|AJUSTE|5004",
                                 "02/03/2026|ESTOQUE|5003", "02/03/2026|NOTA FISCAL|5001"}));

    // The grid shows the first 250 characters; the whole text stays for the report.
    ASSERT_GT(longText.size(), 250);
    // Five whole phrases take 230 characters, so the cut falls 20 characters into the sixth, after
    // "Conta contábil inexi".
    EXPECT_EQ(grid->cellText(3, 5), longText.left(250));
    const int full = form.Q_Inconsistencia->fieldByName(QStringLiteral("DESCRICAO_ERRO")).index();
    EXPECT_EQ(form.Q_Inconsistencia->valueAt(3, full).toString(), longText);
}

TEST_F(InconsistenciaTest, CompanyAndPeriodTextsComeFromTheServer)
{
    {
        TF_ProcessarContabilizacaoInconsistencia form;
        Query name(QStringLiteral("Data_Base"));
        name.sql().add(QStringLiteral("SELECT RAZAO_SOCIAL FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
        name.open();
        EXPECT_EQ(form.sEmpresaContabil, name.field(0).asString().toUpper());
        // Without this, an empty name on both sides would pass the comparison above.
        EXPECT_FALSE(form.sEmpresaContabil.isEmpty());
        EXPECT_EQ(form.sPeriodoContabil, "15/03/2026 a 15/03/2026");
    }
    // The company has to change before the second window is created, since the text is expected
    // right after construction, with no showing in between.
    setCompany(0);
    TF_ProcessarContabilizacaoInconsistencia all;
    EXPECT_EQ(all.sEmpresaContabil, "<Todas>");
}

TEST_F(InconsistenciaTest, UserGroupsByDraggingAHeaderToThePanel)
{
    TF_ProcessarContabilizacaoInconsistencia form;
    showActive(&form);
    DataGrid* grid = form.cxGrid1;
    // Column 3 is ESPECIE. The events carry only a raw pointer to the drag data, so the test keeps
    // it alive until the drop has been handled.
    std::unique_ptr<QMimeData> data(grid->createColumnDragData(3));
    const QPoint at = grid->groupPanel()->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupPanel(), &enter);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupPanel(), &drop);
    EXPECT_EQ(grid->groupColumn(), "ESPECIE");
    // The four rows have four different kinds, hence four groups of one row each; the footer goes
    // on counting rows, not groups.
    EXPECT_EQ(grid->groupCount(), 4);
    grid->expandAll();
    EXPECT_EQ(grid->groupText(0), "Espécie : AJUSTE (1)");
    EXPECT_EQ(grid->footerText(0), "Total:4");
    form.grab().save(shotPath(QStringLiteral("inconsistencias_contabeis_agrupadas")));
}

TEST_F(InconsistenciaTest, ShownByTheAccountingRoadOfTheErrorDialog)
{
    // The factory is static and has to be in place before Translate runs; it is cleared afterwards
    // so that later tests do not inherit it.
    TF_Erro::setInconsistencyWindowFactory([] { return new TF_ProcessarContabilizacaoInconsistencia; });
    TF_Erro dialog;
    // Starting at -1 tells a window that never appeared from one that showed no rows.
    int shownRows = -1;
    int recorded = -1;
    QString company;
    ModalWatcher watcher([&](QWidget* w) {
        if (auto* form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) {
            form->cxGrid1->query()->last();
            shownRows = form->cxGrid1->rowCount();
            company = form->sEmpresaContabil;
            // Counted in the table while the window is open, so the expected number is whatever is
            // recorded at that moment and not a fixed four.
            recorded = db.connection()
                           .queryValue(QStringLiteral("SELECT COUNT(*) FROM TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO"))
                           .toInt();
            form->grab().save(shotPath(QStringLiteral("inconsistencias_contabeis_erro")));
        }
        // Closes any modal window, not just the expected one; one left open would keep Translate
        // from returning.
        ModalWatcher::close(w);
    });
    dialog.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento inconsistente")));
    TF_Erro::setInconsistencyWindowFactory({});
    // No event loop runs here, so any pending deleteLater is carried out now, while the fixture's
    // database still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(watcher.count(), 1);
    EXPECT_GT(recorded, 0);
    EXPECT_EQ(shownRows, recorded);
    EXPECT_FALSE(company.isEmpty());
}

} // namespace
