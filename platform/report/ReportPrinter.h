#pragma once

#include "platform/report/PageModel.h"

#include <QString>

QT_BEGIN_NAMESPACE
class QPrinter;
class QWidget;
QT_END_NAMESPACE

namespace tavro::report {

// Paper, orientation, copies, collation, job and printer name from the
// report; a printer name that is not installed leaves the default printer.
void setupPrinter(QPrinter& printer, const DocumentInfo& document);

// Paints pages `first` to `last` (1-based, inclusive; 0 for the ends) on a
// printer the caller set up, making the copies itself when the device
// cannot. Throws db::Error when the printer cannot be opened.
void printPages(const PageModel& model, QPrinter& printer, int first = 0, int last = 0,
                const PageProgress& progress = {});

enum class PrintTarget { Printer, PdfFile, ArchiveFile };

// Shows the print dialog (printer, page range with `currentPage` as the
// current page, copies, and a tab "Arquivo" for PDF and page-archive output
// as the report's output options allow) and sends the report where the user
// chose. With a report it is filled again for the output (filled once,
// before the dialog, when nothing was shown); without one the `shown` pages
// go out. Returns false when the user cancelled.
bool printWithDialog(Report* report, const PageModel& shown, int currentPage, QWidget* parent);

} // namespace tavro::report
