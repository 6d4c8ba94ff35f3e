#pragma once

// The limit a list's statement is measured against: the same tables, joins
// and filters over the same rows as the list reads, grouping nothing and
// ordering nothing. A grouped list's reference sums what the list adds up of
// each row (one weight for most; the entry list adds up seven quantities of
// every weighing); the list of single weighings returns them as they are read.
// What a list takes beyond its reference is the cost of its grouping, totals
// and ordering. Same parameters as the lists.

#include <QString>

namespace tavro::bench {

QString referenceEntrada();    // the deboning weighings of the grouped entry list
QString referenceEntradaPesagens(); // the same weighings, each returned
QString referenceProducao();   // the four sources of the production list
QString referenceReprocesso(); // the four branches of the reprocessing list
QString referenceReimpressao(); // the two branches of the reprint list

} // namespace tavro::bench
