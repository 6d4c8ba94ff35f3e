#pragma once

// The limit a list's statement is measured against: the same tables, joins
// and filters over the same rows as the list reads, summing one column and
// grouping nothing. What a list takes beyond its reference is the cost of its
// grouping, totals and ordering. Same parameters as the lists.

#include <QString>

namespace tavro::bench {

QString referenceEntrada();    // the deboning weighings of the entry lists
QString referenceProducao();   // the four sources of the production list
QString referenceReprocesso(); // the four branches of the reprocessing list
QString referenceReimpressao(); // the two branches of the reprint list

} // namespace tavro::bench
