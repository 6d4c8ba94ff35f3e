#include "host/tavro-batch/BatchOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace tavro::batch {

namespace {

struct TabName {
    const char* name;
    BatchTab tab;
};
constexpr TabName kTabs[] = {
    {"entrada", BatchTab::Entrada},
    {"producao", BatchTab::Producao},
    {"reprocesso", BatchTab::Reprocesso},
    {"reimpressao", BatchTab::Reimpressao},
    {"ordens", BatchTab::Ordens},
};

QList<QCommandLineOption> optionList()
{
    return {
        {QStringLiteral("database"), QStringLiteral("Plant database file, or a database server's ODBC connection string."), QStringLiteral("FILE")},
        {QStringLiteral("user"), QStringLiteral("Database user (setting database/user by default)."), QStringLiteral("NAME")},
        {QStringLiteral("settings"), QStringLiteral("Settings file to read instead of the usual ones."), QStringLiteral("FILE")},
        {QStringLiteral("tab"), QStringLiteral("entrada, producao, reprocesso, reimpressao or ordens."), QStringLiteral("TAB")},
        {QStringLiteral("from"), QStringLiteral("First day of the period."), QStringLiteral("DD/MM/YYYY")},
        {QStringLiteral("to"), QStringLiteral("Last day of the period."), QStringLiteral("DD/MM/YYYY")},
        {QStringLiteral("company"), QStringLiteral("Company (the session's company by default; 0 for all)."), QStringLiteral("N")},
        {QStringLiteral("line"), QStringLiteral("Production line (0, all, by default)."), QStringLiteral("N")},
        {QStringLiteral("location"), QStringLiteral("Production location (0, all, by default)."), QStringLiteral("N")},
        {QStringLiteral("family"), QStringLiteral("Product family code (0, all, by default)."), QStringLiteral("N")},
        {QStringLiteral("format"), QStringLiteral("A (per day) or S (whole period, the default)."), QStringLiteral("A|S")},
        {QStringLiteral("per-weighing"), QStringLiteral("Entry list with one row per weighing.")},
        {QStringLiteral("order"), QStringLiteral("Production order number (tab ordens)."), QStringLiteral("N")},
        {QStringLiteral("csv"), QStringLiteral("Write the active tab's list to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("xlsx"), QStringLiteral("Export the active tab's grid to an Excel workbook."), QStringLiteral("FILE")},
        {QStringLiteral("chart-png"), QStringLiteral("Write the active tab's chart as a PNG picture."), QStringLiteral("FILE")},
        {QStringLiteral("grid-png"), QStringLiteral("Write a picture of the screen after the search."), QStringLiteral("FILE")},
        {QStringLiteral("pdf"), QStringLiteral("Print the tab's report into a PDF file."), QStringLiteral("FILE")},
        {QStringLiteral("archive"), QStringLiteral("Print the tab's report into a page archive."), QStringLiteral("FILE")},
        {QStringLiteral("progress"), QStringLiteral("Tell how far long searches got, on standard error.")},
    };
}

int wholeNumber(const QCommandLineParser& parser, const QString& name, int fallback, int minimum)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).trimmed().toInt(&ok);
    if (!ok || value < minimum)
        throw UsageError(QStringLiteral("--%1: número inválido: %2").arg(name, parser.value(name)));
    return value;
}

QString dateText(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name))
        throw UsageError(QStringLiteral("--%1 é obrigatório").arg(name));
    // Only the shape: whether it is a date is the screen's to judge.
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString value = parser.value(name).trimmed();
    if (!shape.match(value).hasMatch())
        throw UsageError(QStringLiteral("--%1: use DD/MM/AAAA: %2").arg(name, value));
    return value;
}

} // namespace

QString tabName(BatchTab tab)
{
    for (const TabName& t : kTabs) {
        if (t.tab == tab)
            return QString::fromLatin1(t.name);
    }
    return QString();
}

QString batchUsage()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the deboning production query screen off screen: sets its filters, runs the search of "
                       "one tab and writes the tab's list, its chart, a picture of the screen or its report."));
    parser.addOptions(optionList());
    return QStringLiteral("usage: tavro-batch --database FILE --tab TAB --from DD/MM/YYYY --to DD/MM/YYYY [options]\n")
        + parser.helpText().section(QLatin1Char('\n'), 1);
}

BatchOptions parseBatchOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(optionList());
    if (!parser.parse(QStringList{QStringLiteral("tavro-batch")} + arguments))
        throw UsageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first()));

    BatchOptions o;
    o.database = parser.value(QStringLiteral("database"));
    if (o.database.isEmpty())
        throw UsageError(QStringLiteral("--database é obrigatório"));
    o.user = parser.value(QStringLiteral("user"));
    o.settingsFile = parser.value(QStringLiteral("settings"));
    // A settings file that is not there would leave the run on other settings unnoticed.
    if (parser.isSet(QStringLiteral("settings")) && !QFileInfo(o.settingsFile).isFile())
        throw UsageError(QStringLiteral("--settings: arquivo não encontrado: %1").arg(o.settingsFile));

    const QString tab = parser.value(QStringLiteral("tab")).trimmed().toLower();
    bool known = false;
    for (const TabName& t : kTabs) {
        if (tab == QLatin1String(t.name)) {
            o.tab = t.tab;
            known = true;
        }
    }
    if (!known)
        throw UsageError(tab.isEmpty() ? QStringLiteral("--tab é obrigatório")
                                       : QStringLiteral("--tab: aba desconhecida: %1").arg(tab));

    o.from = dateText(parser, QStringLiteral("from"));
    o.to = dateText(parser, QStringLiteral("to"));
    if (parser.isSet(QStringLiteral("company")))
        o.company = wholeNumber(parser, QStringLiteral("company"), 0, 0);
    o.line = wholeNumber(parser, QStringLiteral("line"), 0, 0);
    o.location = wholeNumber(parser, QStringLiteral("location"), 0, 0);
    o.family = wholeNumber(parser, QStringLiteral("family"), 0, 0);

    if (parser.isSet(QStringLiteral("format"))) {
        const QString format = parser.value(QStringLiteral("format")).trimmed().toUpper();
        if (format != u"A" && format != u"S")
            throw UsageError(QStringLiteral("--format: use A ou S: %1").arg(parser.value(QStringLiteral("format"))));
        o.format = format.at(0);
    }
    o.perWeighing = parser.isSet(QStringLiteral("per-weighing"));
    o.progress = parser.isSet(QStringLiteral("progress"));

    if (parser.isSet(QStringLiteral("order"))) {
        bool ok = false;
        const qint64 order = parser.value(QStringLiteral("order")).trimmed().toLongLong(&ok);
        if (!ok || order <= 0)
            throw UsageError(QStringLiteral("--order: número inválido: %1").arg(parser.value(QStringLiteral("order"))));
        o.order = order;
    }
    if (o.tab == BatchTab::Ordens && !o.order)
        throw UsageError(QStringLiteral("--tab ordens precisa de --order"));
    if (o.tab != BatchTab::Ordens && o.order)
        throw UsageError(QStringLiteral("--order só vale com --tab ordens"));

    o.csvFile = parser.value(QStringLiteral("csv"));
    o.xlsxFile = parser.value(QStringLiteral("xlsx"));
    o.chartPngFile = parser.value(QStringLiteral("chart-png"));
    o.gridPngFile = parser.value(QStringLiteral("grid-png"));
    o.pdfFile = parser.value(QStringLiteral("pdf"));
    o.archiveFile = parser.value(QStringLiteral("archive"));
    if (o.csvFile.isEmpty() && o.xlsxFile.isEmpty() && o.chartPngFile.isEmpty() && o.gridPngFile.isEmpty()
        && o.pdfFile.isEmpty() && o.archiveFile.isEmpty())
        throw UsageError(
            QStringLiteral("nenhuma saída pedida: use --csv, --xlsx, --chart-png, --grid-png, --pdf ou --archive"));
    if (o.tab == BatchTab::Ordens && !(o.pdfFile.isEmpty() && o.archiveFile.isEmpty()))
        throw UsageError(QStringLiteral("a aba ordens não tem relatório: --pdf e --archive não valem com ela"));
    return o;
}

} // namespace tavro::batch
