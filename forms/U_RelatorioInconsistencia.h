#pragma once

#include <QString>

#include <memory>

namespace tavro::db {
class Query;
}

namespace tavro::report {
class Report;
}

// The printed list of accounting inconsistencies (`Relatorio`): one line per
// row of `query`, growing with the full error text; the company and period
// lines of its page header are the labels "TEmpresa" and "TPeriodo", which
// the window fills at the start of each printing.
std::unique_ptr<tavro::report::Report> createRelatorioInconsistencia(tavro::db::Query* query);
