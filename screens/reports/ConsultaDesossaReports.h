#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tavro::db {
class Query;
}

namespace tavro::report {
class Report;
}

// The printed lists of the deboning production query screen, one per result
// tab. Each report reads the rows of the query it is given, first to last,
// and takes the header texts from the screen's filters at every generation.

// What the screen shows at the moment a report is filled.
struct ConsultaDesossaReportTexts {          // read at the start of every generation
    std::function<QString()> linhaProducao;   // descricao of Q_Linha's current row
    std::function<QString()> familia;         // current text of the family caption Label8
    std::function<bool()> analitico;          // format item 0 "Analítico" selected
};

std::unique_ptr<tavro::report::Report> createReportEntrada(tavro::db::Query* query, ConsultaDesossaReportTexts texts);
std::unique_ptr<tavro::report::Report> createReportProducao(tavro::db::Query* query, ConsultaDesossaReportTexts texts);
std::unique_ptr<tavro::report::Report> createReportReprocesso(tavro::db::Query* query, ConsultaDesossaReportTexts texts);
std::unique_ptr<tavro::report::Report> createReportReimpressao(tavro::db::Query* query, ConsultaDesossaReportTexts texts);
