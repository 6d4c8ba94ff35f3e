#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace tavro::db {
class Query;
class SqlLines;
}
namespace tavro::ui {
class DataGrid;
class ToolBarPanel;
class ToolButton;
}

// Style of a search dialog: the list alone, or the list with the word search.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Pieces shared by the search dialogs.
namespace tavro::dialogs {

// `value` as a string literal: in single quotes, each single quote doubled.
// The word typed by the user reaches a statement only this way.
QString sqlStringLiteral(const QString& value);

// The predicate of a word search: LIKE for "Contendo", "Iniciado" and
// "Finalizado", else the operator itself, then the trimmed value as a literal
// and one trailing blank.
QString predicado(const QString& operador, const QString& valor);

enum class CaseChoice { Upper, Lower, Exact };

// Replaces the filter line after the WHERE marker with "WHERE <column> <predicate>";
// the column is quoted as an identifier and wrapped in Upper/Lower by the case
// choice, which also applies to the value. The ORDER BY marker and its order
// line stay.
void replaceFilterLine(db::SqlLines& sql, const QString& column, const QString& operador, const QString& value,
                       CaseChoice choice);

// Replaces everything from the ORDER BY marker on with the marker and an
// ascending order by `fieldName`; the filter line stays.
void replaceOrderLine(db::SqlLines& sql, const QString& fieldName);

// Index of the last line holding `marker`, or 0 when none does.
qsizetype markerLine(const db::SqlLines& sql, QStringView marker);

// Reorders the query behind `grid` by `fieldName`, rewriting the whole
// statement text: the order clause goes, the filter stays, and clicking the
// same column again toggles ascending and descending. A text the database
// refuses shows "Erro no filtro!", brings the previous statement back and
// ends with a silent abort. Nothing happens when the grid has no query.
void OrdenaConsultaPeloTitulo(ui::DataGrid* grid, const QString& fieldName);

// One grid column per result column of the open query, titled with its name.
void bindResultColumns(ui::DataGrid& grid, db::Query& query);

// The white tool strip of the dialogs with OK, Cancela, a divider and the
// hidden Tabela; `search` (may be null) goes after the divider.
struct ToolStrip {
    ui::ToolBarPanel* panel = nullptr;
    ui::ToolButton* ok = nullptr;
    ui::ToolButton* cancela = nullptr;
    ui::ToolButton* localiza = nullptr;
    ui::ToolButton* tabela = nullptr;
};
ToolStrip buildToolStrip(QWidget* parent, int buttonWidth, bool withLocaliza);

// Row colours of the current row in the search grids.
QColor selectedRowText();
QColor selectedRowBackground();

} // namespace tavro::dialogs
