#pragma once

// What the four printed lists of the deboning query screen have in common:
// the page, the page header and footer, the date and location groups, the
// start-of-report texts and the column and total rows built from a table.

#include "screens/reports/ConsultaDesossaReports.h"

#include "platform/report/ReportDefinition.h"

#include <QString>

#include <vector>

namespace consultadesossa {

using tavro::report::Band;
using tavro::report::BandContext;
using tavro::report::BandHook;
using tavro::report::Report;
using tavro::report::TextStyle;

inline constexpr Qt::Alignment kLeft = Qt::AlignLeft;
inline constexpr Qt::Alignment kRight = Qt::AlignRight;

inline const QString kCountFormat = QStringLiteral("#,0;-#,0");
inline const QString kWeightFormat = QStringLiteral("#,0.000;-#,0.000");
inline const QString kMoneyFormat = QStringLiteral("#,0.00;-#,0.00");

// Group names, the same in every report.
inline const QString kGrupoData = QStringLiteral("GrupoData");
inline const QString kGrupoLocal = QStringLiteral("GrupoLocal");
inline const QString kGrupoFamilia = QStringLiteral("GrupoFamilia");

// Texts the start-of-report hook fills in.
inline const QString kUsuario = QStringLiteral("LUsuario");
inline const QString kLinhaProducao = QStringLiteral("LLinhaProducao");
inline const QString kFamilia = QStringLiteral("LFamilia");

// One column of a list: x in millimetres from the left margin.
struct Column {
    QString heading;
    QString field;
    QString format; // empty: printed as the query gives it
    Qt::Alignment alignment;
    double left;
    double right;
};
using Columns = std::vector<Column>;

// The top of a line of text in `font` centred in a row `rowHeight` tall.
double textTop(double rowTop, double rowHeight, const TextStyle& font);

// The column headings, one row.
void addHeadings(Band& band, const Columns& columns, double top, const TextStyle& font);
// The row's values, one line.
void addValues(Band& band, const Columns& columns, double top, const TextStyle& font);

// A row of totals under the columns: a sum for every field in `summed`, and
// in the "MEDIA" column, when `withAverage`, the weight total over the
// quantity total of the same band, worked out as the band prints (zero
// without quantity). Elements are named `prefix` + field.
void addTotals(Band& band, const QString& prefix, const Columns& columns, const QStringList& summed,
               bool withAverage, double top, const TextStyle& font);

// A full-width rule at `y`.
void addRule(Band& band, const QString& name, double y);

struct LocationStyle {
    TextStyle caption;
    Qt::Alignment captionAlignment;
    double captionWidth;
    TextStyle value;
    double valueLeft;
};

struct FrameSettings {
    QString name;
    QString title;
    double pageHeader = 0;
    double pageFooter = 0;
    QString dateHeaderName;
    QString dateFooterName;
    double dateHeader = 0;
    double dateFooter = 0;
    QString locationHeaderName;
    double locationHeader = 0;
    LocationStyle location;
};

// The page, its header and footer, and the date and location groups with
// the date header's bar (the date footer gets its rule and bar; the caller
// adds its totals). The start-of-report hook and the location header's hook
// are the report's own.
std::unique_ptr<Report> createFrame(tavro::db::Query* query, const FrameSettings& settings,
                                    std::function<void(Report&)> beforePrint, BandHook locationBeforePrint);

// The date footer's totals, on its grey bar.
void addDateTotals(Report& report, const Columns& columns, const QStringList& summed, bool withAverage,
                   const TextStyle& font);

// The family group (entry and production lists): caption, a rule, the
// column headings and a rule in the header; a rule, "Total Família" and the
// family's totals in the footer.
struct FamilySettings {
    QString headerName;
    QString footerName;
    bool newPage = false;
    double headerHeight = 0;
    double captionTop = 0;
    double firstRule = 0;
    double headingsTop = 0;
    double secondRule = 0;
    TextStyle headingFont;
    double footerHeight = 0;
    double footerRule = 0;
    double footerTop = 0;
    TextStyle footerFont;
};
void addFamilyGroup(Report& report, const FamilySettings& settings, const Columns& columns,
                    const QStringList& summed);

// The summary: a rule, the caption and the report's totals, a rule.
struct SummarySettings {
    double height = 0;
    double firstRule = 0;
    double top = 0;
    double secondRule = 0;
    QString caption;
    TextStyle captionFont;
    TextStyle font;
};
void addSummary(Report& report, const SummarySettings& settings, const Columns& columns, const QStringList& summed,
                bool withAverage);

// The start of every generation: the user name, the line and family header
// lines, and the date bands only for the "Analítico" format.
void startOfReport(Report& report, const ConsultaDesossaReportTexts& texts);
// A location header prints only when the last search asked for one location.
void showWhenOneLocation(BandContext& context);

} // namespace consultadesossa
