// The preview window's file output: the report is filled as for showing and
// its pages go to a PDF and/or a page archive instead of the screen.

#include "ListFixtures.h"

#include "forms/U_Preview.h"
#include "platform/report/PageArchive.h"
#include "platform/report/ReportViewer.h"
#include "platform/types/Errors.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

using namespace reports_test;

namespace {

// Fixture around a single entry report that each test prints to files or shows. The report is
// built once in SetUp and may be run several times, so tests look at how often it was generated as
// well as at the files left in the temporary folder.
class PreviewBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        entradaRows(plant);
        query = openList(plant, Kind::Entrada, {});
        report = createReport(Kind::Entrada, query.get(), screen.providers());
        // The hook the report came with is copied into the lambda before being replaced, then
        // called after counting, so the report's own preparation still runs on every generation.
        report->beforePrint = [inner = report->beforePrint, this](Report& r) {
            ++generations;
            inner(r);
        };
        pdf = dir.filePath(QStringLiteral("entrada.pdf"));
        archive = dir.filePath(QStringLiteral("entrada.raf"));
    }

    // Order matters: the report keeps a raw pointer to the query and callbacks into `screen`, and
    // the query was opened on the plant. Members are destroyed in reverse, so the report goes
    // first and the plant after both.
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    ScreenTexts screen;
    std::unique_ptr<Query> query;
    std::unique_ptr<Report> report;
    int generations = 0;
    QTemporaryDir dir;
    QString pdf;
    QString archive;
};

// A file that cannot be opened gives an empty array, so a missing PDF fails the signature
// comparison instead of stopping the test.
QByteArray head(const QString& file, int bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

TEST_F(PreviewBatch, WritesThePagesInsteadOfShowingThem)
{
    // Reference pages made straight by the engine. This run also passes through the counting hook,
    // which is why the counter is reset before each case.
    const PageModel expected = tavro::report::ReportEngine(*report).generate();
    generations = 0;

    const struct {
        const char* name;
        bool toPdf;
        bool toArchive;
    } cases[] = {{"both", true, true}, {"pdf only", true, false}, {"archive only", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share both file names. Without the removal, "pdf only" would find the archive
        // left by "both" and its non-existence check would fail.
        QFile::remove(pdf);
        QFile::remove(archive);
        generations = 0;
        FilePreviewOutput files(c.toPdf ? pdf : QString(), c.toArchive ? archive : QString());
        // A window that showed would sit modal; this closes it as a failure.
        TF_Preview preview;
        preview.setOutput(&files);
        // Fires only if an event loop is still running after two seconds, as a modal window would
        // have. With `preview` as context the timer is dropped when the window object goes out of
        // scope.
        QTimer::singleShot(2000, &preview, [&] {
            if (preview.isVisible()) {
                ADD_FAILURE() << "the window showed";
                preview.reject();
            }
        });
        preview.Execute(report.get());
        EXPECT_FALSE(preview.isVisible());
        EXPECT_TRUE(preview.Executed);
        // One generation has to serve both files; the "both" case would count 2 if each output ran
        // the report by itself.
        EXPECT_EQ(generations, 1);
        EXPECT_EQ(QFile::exists(pdf), c.toPdf);
        if (c.toPdf) {
            EXPECT_EQ(head(pdf, 5), "%PDF-");
        }
        EXPECT_EQ(QFile::exists(archive), c.toArchive);
        if (c.toArchive) {
            // Reading the archive back checks its content, not just its presence. The page count
            // is asserted first because page 0 is fetched next.
            const PageModel read = tavro::report::readArchive(archive);
            ASSERT_EQ(read.pageCount(), expected.pageCount());
            EXPECT_EQ(read.page(0), expected.page(0));
        }
    }
}

TEST_F(PreviewBatch, UnwritableFileFailsAndEmptyNamesShowTheWindowAgain)
{
    // A folder that cannot be made: a file stands in its way.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FilePreviewOutput blocked(dir.filePath(QStringLiteral("blocker/x.pdf")), {});
    {
        TF_Preview preview;
        preview.setOutput(&blocked);
        EXPECT_THROW(preview.Execute(report.get()), tavro::db::Error);
        EXPECT_FALSE(preview.isVisible());
    }

    TF_Preview preview;
    // The output belongs to one preview object: the blocked one set above does not carry over to a
    // new window, which therefore shows on screen.
    EXPECT_EQ(preview.output(), nullptr);
    bool shown = false;
    // Queued before the blocking call and run by its event loop. It polls for up to 3 seconds (300
    // times 10 ms) until the window is visible and executed, then rejects it so that Execute can
    // return.
    QTimer::singleShot(0, &preview, [&] {
        for (int i = 0; i < 300 && !(preview.isVisible() && preview.Executed); ++i)
            QTest::qWait(10);
        // Noted before the reject, since the window is no longer visible once Execute is back.
        shown = preview.isVisible();
        EXPECT_EQ(preview.ppViewer1->pageCount(), 1);
        preview.reject();
    });
    preview.Execute(report.get());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(pdf));
}

// Each list through the batch output into a PDF whose text reads back;
// the files stay in the scratch folder to be looked at.
TEST(PreviewBatchPdf, EachListPrintsToPdf)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    richRows(plant);
    ScreenTexts screen;
    screen.analitico = true;
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const struct {
        Kind kind;
        const char* title;
        const char* total;
    } lists[] = {{Kind::Entrada, "Entrada da Desossa", "Total Geral"},
                 {Kind::Producao, "Produção da Desossa", "Total Geral"},
                 {Kind::Reprocesso, "Reprocesso da Desossa", "Total"},
                 {Kind::Reimpressao, "Reimpressão da Desossa", "Total"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(nameOf(l.kind));
        // Searching one location brings out the location header that the text check below expects.
        auto query = openList(plant, l.kind, {.local = 1, .formato = QStringLiteral("A")});
        auto report = createReport(l.kind, query.get(), screen.providers());
        const QString pdf = QDir(reporttest::scratchDir()).filePath(QStringLiteral("consulta-%1.pdf").arg(nameOf(l.kind)));
        // The scratch folder outlives the run, so an old PDF could otherwise satisfy the checks.
        QFile::remove(pdf);
        FilePreviewOutput files(pdf, {});
        TF_Preview preview;
        preview.setOutput(&files);
        preview.Execute(report.get());
        ASSERT_EQ(head(pdf, 5), "%PDF-");
        // Without the tool only the signature is checked, and the loop goes on to the next list.
        if (pdftotext.isEmpty())
            continue;
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QString::fromUtf8(l.title))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(l.total)));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Local Produção:")));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Usuário: DEMO")));
        // A PDF reader names the document by the report's title.
        QProcess info;
        // Reached only when pdftotext was found. The multiline option lets the pattern match the
        // title as one whole line of the tool's output.
        info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("^Title:\\s+%1$").arg(QString::fromUtf8(l.title)),
                                                     QRegularExpression::MultilineOption)));
    }
}

} // namespace
