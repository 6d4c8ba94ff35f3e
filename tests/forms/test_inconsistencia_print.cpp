// The accounting inconsistency list's print button: the print dialog, then
// the printed list with the window's company and period texts, on the plant
// schema.

#include "tests/report/ReportTestSupport.h"

#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/plantdb/PlantDb.h"
#include "platform/report/PageArchive.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace reporttest;

namespace {

// Runs one print from the button to the printed page: three rows are inserted, the window is
// opened for company 0, and its print button is clicked. The click blocks while the print dialog
// is open, so a timer queued beforehand drives the dialog and directs the output to a page archive
// in a temporary directory. Once the click returns, the archive is read back and its lines are
// compared with the rows and the window's texts.
TEST(InconsistenciaPrint, PrintButtonPrintsTheWholeListThroughTheDialog)
{
    BrazilianFormats formats;
    TestDatabase db;
    plantdb::createSchema(db.connection());
    plantdb::buildSmallFixture(db.connection());
    const double serverNow = db::DateTime::fromDateTime(2026, 3, 15, 10, 30, 0).days();
    db.connection().setClockOffsetDays(serverNow - db::DateTime::currentDateTime().days());
    db.connection().execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.Set_Empresa(0); END;"), {});
    // Trimmed, because the lines joined again at the end cannot bring back a closing blank: 368
    // characters become 367.
    const QString longText = QStringLiteral("Conta contábil inexistente para o lançamento. ").repeated(8).trimmed();
    auto insert = [&](const char* date, int key, const char* kind, const QString& text) {
        db.connection().execute(QStringLiteral("INSERT INTO TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES "
                                               "(1, TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS'), :C, :K, 'DOC', :T)"),
                                {{QStringLiteral("D"), db::Variant(date)}, {QStringLiteral("C"), db::Variant(key)},
                                 {QStringLiteral("K"), db::Variant(kind)}, {QStringLiteral("T"), db::Variant(text)}});
    };
    insert("02/03/2026 00:00:00", 5001, "NOTA FISCAL", longText);
    insert("01/03/2026 14:20:00", 5002, "PRODUCAO", QStringLiteral("Centro de custo inativo"));
    insert("02/03/2026 00:00:00", 5004, "AJUSTE", QStringLiteral("Período contábil fechado"));

    TF_ProcessarContabilizacaoInconsistencia form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.sEmpresaContabil, "<Todas>");

    QTemporaryDir dir;
    const QString raf = dir.filePath(QStringLiteral("inconsistencias.raf"));
    bool dialogSeen = false;
    // Polls for up to 300 times 10 ms, about three seconds, as the timer may fire before the
    // dialog is up. The assertions in here leave only this lambda, which is why dialogSeen is
    // checked again after the click.
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dialog;
        for (int i = 0; i < 300 && !dialog; ++i) {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                QTest::qWait(10);
        }
        ASSERT_TRUE(dialog);
        dialogSeen = true;
        if (auto* qtFile = dialog->findChild<QLineEdit*>(QStringLiteral("filename")); qtFile && qtFile->isEnabled())
            qtFile->setText(dir.filePath(QStringLiteral("qt.pdf")));
        auto* archive = dialog->findChild<QRadioButton*>(QStringLiteral("outputArchive"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("outputFileName"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!archive || !name || !buttons) {
            // Rejected before failing, since a dialog left open would keep the click below from
            // returning.
            dialog->reject();
            FAIL() << "print dialog without its archive output";
        }
        archive->setChecked(true);
        name->setText(raf);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    ASSERT_TRUE(dialogSeen);

    const PageModel printed = readArchive(raf);
    ASSERT_EQ(printed.pageCount(), 1);
    const QStringList lines = pageLines(printed.page(0));
    // Makes the indices up to 7 used below valid.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "Relação Inconsistências Contabilização");
    EXPECT_EQ(lines[1], "Empresa: | <Todas>");
    EXPECT_EQ(lines[2], "Período: | 15/03/2026 a 15/03/2026");
    // Ordered by date, then kind; the date shows its time when it has one.
    EXPECT_TRUE(lines[4].startsWith("1 | 01/03/2026 | 5002 | PRODUCAO | DOC | Centro de custo inativo")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "14:20:00");
    EXPECT_TRUE(lines[6].startsWith("1 | 02/03/2026 | 5004 | AJUSTE | DOC | Período contábil fechado"));
    EXPECT_TRUE(lines[7].startsWith("1 | 02/03/2026 | 5001 | NOTA FISCAL | DOC | Conta contábil"));
    // The whole error text, over several lines.
    const int first = 7;
    // Fields count from 0, so section 5 onwards is the description, without company, date, key,
    // kind and document.
    QStringList text{lines[first].section(QStringLiteral(" | "), 5)};
    // Stops before the last line, which is the page footer and not part of the text.
    for (int i = first + 1; i < lines.size() - 1; ++i)
        text.append(lines[i]);
    EXPECT_GT(text.size(), 2);
    // Each line break stands for one blank of the original, so joining with blanks must give the
    // full text.
    EXPECT_EQ(text.join(' '), longText);
    // Only the start and the end are compared; what follows "Emissão" in between is left open.
    EXPECT_TRUE(lines.last().startsWith("Tavro - Sistemas Corporativos - RB | Emissão: | "));
    EXPECT_TRUE(lines.last().endsWith(" | Pag.: | 1"));
}

} // namespace
