#pragma once

#include "platform/db/Backend.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavro::db {
class Query;
}

// Statements of the deboning production query screen, as its queries hold
// them (one entry per line), and the field settings its lists take after
// every opening. Oracle SQL; the embedded engine runs the same text.
namespace ConsultaEntradaProducaoDesossaSql {

// Lookup lists of the filter panel.
QStringList Q_Empresa();                // no parameters
QStringList Q_Linha();                  // :codigo_empresa
QStringList Q_LocalP();                 // no parameters
QStringList VerificaProducaoPorLocal(); // :codigo_empresa

// Statement the family search dialog lists (it wraps the text itself).
QString b_familiaClick();

// Lists of the tabs. Parameters of all but the last: :CODIGO_EMPRESA,
// :DATA_INICIAL, :DATA_FINAL, :ID_LOCAL_PRODUCAO, :ID_LINHA_PRODUCAO,
// :CODIGO_FAMILIA, :FORMATO.
QStringList Q_EntradaAgrupado();
QStringList Q_EntradaAnalitico();
QStringList Q_Producao();
QStringList Q_Reprocesso();
QStringList qryReimpressao();
// :sequencial, :Id_Local_Producao, :id_linha_producao, :codigo_familia
QStringList Q_ItensProduzidos();

// Filters of the order search dialog: the date edits' texts as shown and the
// filter values of the panel.
struct OrderLookupFilters {
    QString dataInicial;
    QString dataFinal;
    double codigoEmpresa = 0;
    double idLinhaProducao = 0;
    double codigoFamilia = 0;
};
// Statement text of the order search dialog; the date texts go in as quoted
// literals (quotes doubled), the filters as number literals.
QString SpeedButton6Click(const OrderLookupFilters& filters);

// The lists the screen shows.
enum class List { Entrada, Producao, Reprocesso, Reimpressao, ItensProduzidos };

struct FieldFormat {
    QString field;
    QString pattern;
};
struct FieldKindDecl {
    QString field;
    tavro::db::FieldKind kind;
};

// Display patterns each list sets after every opening.
const QList<FieldFormat>& displayFormats(List list);
// Computed columns whose kind the engine cannot report (dates above all).
const QList<FieldKindDecl>& fieldKinds(List list);

// Declares the kinds once on a query; they survive reopening.
void declareFieldKinds(tavro::db::Query& query, List list);
// Sets the patterns on an open query; a missing column throws field-not-found.
void applyDisplayFormats(tavro::db::Query& query, List list);

} // namespace ConsultaEntradaProducaoDesossaSql
