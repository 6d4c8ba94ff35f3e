#pragma once

#include "host/common/CommandLineText.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one run of tavro-batch is asked to do, read from its command line.
namespace tavro::batch {

// The screen's tabs, by the index the search addresses them with.
enum class BatchTab { Entrada = 0, Producao = 1, Reprocesso = 2, Reimpressao = 3, Ordens = 4 };

struct BatchOptions {
    QString database;     // embedded plant file
    QString user;         // empty: the setting database/user
    QString settingsFile; // empty: the usual settings files

    BatchTab tab = BatchTab::Entrada;
    QString from; // dd/mm/yyyy, typed into the date edits as given
    QString to;
    std::optional<int> company; // empty: the session's company
    int line = 0;
    int location = 0;
    int family = 0;
    QChar format = QLatin1Char('S'); // 'A' analytic, 'S' synthetic
    bool perWeighing = false;
    std::optional<qint64> order; // orders tab only

    // Outputs; at least one is asked for.
    QString csvFile;
    QString xlsxFile;     // the tab's grid as an Excel workbook, through its "Exportar…"
    QString chartPngFile; // the tab's chart, through "&Gráfico"
    QString gridPngFile;
    // The tab's report, printed through the preview into these files
    // instead of being shown (entry to reprint tabs only).
    QString pdfFile;
    QString archiveFile;

    bool progress = false; // long searches and reports told on standard error
};

using host::UsageError;

// `arguments` without the program name. Throws UsageError.
BatchOptions parseBatchOptions(const QStringList& arguments);
QString batchUsage();
QString tabName(BatchTab tab);

} // namespace tavro::batch
