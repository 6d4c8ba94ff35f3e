#pragma once

// The four printed lists filled from a plant fixture through the real
// statements, and what a test reads back from their pages.

#include "tests/report/ReportTestSupport.h"
#include "tests/screens/ScreenSqlFixture.h"

#include "platform/report/PageModel.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportEngine.h"
#include "platform/types/FormatSettings.h"
#include "screens/reports/ConsultaDesossaReports.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace reports_test {

using namespace screens_test;
using tavro::report::DrawCommand;
using tavro::report::Page;
using tavro::report::PageModel;
using tavro::report::Report;
using Filters = PlantFixture::Filters;

// What the screen's filter panel shows when a report is filled; the
// providers read it at that moment.
struct ScreenTexts {
    QString linha = QStringLiteral("DESOSSA 01");
    QString familia = QStringLiteral("<Todas>");
    bool analitico = false;

    ConsultaDesossaReportTexts providers()
    {
        return {[this] { return linha; }, [this] { return familia; }, [this] { return analitico; }};
    }
};

enum class Kind { Entrada, Producao, Reprocesso, Reimpressao };

inline const char* nameOf(Kind k)
{
    switch (k) {
    case Kind::Entrada: return "Entrada";
    case Kind::Producao: return "Producao";
    case Kind::Reprocesso: return "Reprocesso";
    case Kind::Reimpressao: return "Reimpressao";
    }
    return "";
}

// The list a tab shows and the report that prints it. The entry tab's
// statement is the per-weighing one when `perWeighing`.
inline std::unique_ptr<Query> openList(PlantFixture& plant, Kind kind, const Filters& f, bool perWeighing = false)
{
    switch (kind) {
    case Kind::Entrada:
        return plant.openList(perWeighing ? sql::Q_EntradaAnalitico() : sql::Q_EntradaAgrupado(), sql::List::Entrada, f);
    case Kind::Producao:
        return plant.openList(sql::Q_Producao(), sql::List::Producao, f);
    case Kind::Reprocesso:
        return plant.openList(sql::Q_Reprocesso(), sql::List::Reprocesso, f);
    case Kind::Reimpressao:
        return plant.openList(sql::qryReimpressao(), sql::List::Reimpressao, f);
    }
    return nullptr;
}

inline std::unique_ptr<Report> createReport(Kind kind, Query* query, ConsultaDesossaReportTexts texts)
{
    std::unique_ptr<Report> r;
    switch (kind) {
    case Kind::Entrada: r = createReportEntrada(query, std::move(texts)); break;
    case Kind::Producao: r = createReportProducao(query, std::move(texts)); break;
    case Kind::Reprocesso: r = createReportReprocesso(query, std::move(texts)); break;
    case Kind::Reimpressao: r = createReportReimpressao(query, std::move(texts)); break;
    }
    r->clock = [] { return DateTime::fromDateTime(2026, 11, 15, 10, 30, 0); };
    return r;
}

// One printed line: the texts that share a top edge, left to right, joined
// by " | "; `shaded` when they sit on a grey bar.
struct PrintedLine {
    int page = 0;
    QString text;
    bool shaded = false;
};

inline std::vector<PrintedLine> printedLines(const PageModel& model)
{
    std::vector<PrintedLine> out;
    for (int i = 0; i < model.pageCount(); ++i) {
        const Page page = model.page(i);
        std::vector<QRectF> bars;
        for (const DrawCommand& c : page.commands) {
            if (c.kind == DrawCommand::Kind::Rect && c.brushColor.isValid())
                bars.push_back(c.rect);
        }
        for (const QString& line : reporttest::pageLines(page)) {
            PrintedLine p;
            p.page = page.number;
            p.text = line;
            out.push_back(p);
        }
        // Shading by line: a line is shaded when its first text is on a bar.
        QMap<long, QPointF> firstOfLine;
        for (const DrawCommand& c : page.commands) {
            if (c.kind != DrawCommand::Kind::Text)
                continue;
            const long key = std::lround(c.rect.top() * 100);
            if (!firstOfLine.contains(key) || c.rect.left() < firstOfLine[key].x())
                firstOfLine[key] = c.rect.center();
        }
        size_t index = out.size() - firstOfLine.size();
        for (const QPointF& centre : firstOfLine) {
            for (const QRectF& bar : bars)
                out[index].shaded = out[index].shaded || bar.contains(centre);
            ++index;
        }
    }
    return out;
}

inline QStringList linesOfPage(const PageModel& model, int page)
{
    QStringList lines;
    for (const PrintedLine& l : printedLines(model)) {
        if (l.page == page)
            lines << l.text;
    }
    return lines;
}

inline QStringList allLines(const PageModel& model)
{
    QStringList lines;
    for (const PrintedLine& l : printedLines(model))
        lines << l.text;
    return lines;
}

inline int countStartingWith(const QStringList& lines, const QString& prefix)
{
    int n = 0;
    for (const QString& l : lines)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace reports_test
