#include "dialogs/PesquisaComum.h"

#include "forms/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "platform/db/Errors.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolBar.h"

namespace tavro::dialogs {

QString sqlStringLiteral(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString predicado(const QString& operador, const QString& valor)
{
    const QString t = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(QLatin1Char('%') + t + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(t + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + sqlStringLiteral(QLatin1Char('%') + t) + QLatin1Char(' ');
    // Only the operators of the list reach a statement; anything else would
    // be text of the user's choosing.
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"), QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    const QString op = comparisons.contains(operador) ? operador : QStringLiteral("=");
    return op + QLatin1Char(' ') + sqlStringLiteral(t) + QLatin1Char(' ');
}

qsizetype markerLine(const db::SqlLines& sql, QStringView marker)
{
    const qsizetype i = sql.lastIndexContaining(marker);
    return i < 0 ? 0 : i;
}

void replaceFilterLine(db::SqlLines& sql, const QString& column, const QString& operador, const QString& value,
                       CaseChoice choice)
{
    const qsizetype w = markerLine(sql, forms::kClausulaWhere);
    const qsizetype o = markerLine(sql, forms::kClausulaOrderBy);
    QStringList lines = sql.lines();
    if (o - w > 0)
        lines.remove(w, o - w);
    QString expression;
    QString v;
    switch (choice) {
    case CaseChoice::Upper:
        expression = QStringLiteral("Upper(") + forms::quotedIdentifier(column) + QLatin1Char(')');
        v = value.toUpper();
        break;
    case CaseChoice::Lower:
        expression = QStringLiteral("Lower(") + forms::quotedIdentifier(column) + QLatin1Char(')');
        v = value.toLower();
        break;
    case CaseChoice::Exact:
        expression = forms::quotedIdentifier(column);
        v = value;
        break;
    }
    lines.insert(w, forms::kClausulaWhere.toString());
    lines.insert(w + 1, QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicado(operador, v));
    sql.setLines(lines);
}

void replaceOrderLine(db::SqlLines& sql, const QString& fieldName)
{
    const qsizetype o = markerLine(sql, forms::kClausulaOrderBy);
    QStringList lines = sql.lines();
    lines.erase(lines.begin() + std::min(o, lines.size()), lines.end());
    lines.append(forms::kClausulaOrderBy.toString());
    lines.append(QStringLiteral("ORDER BY ") + forms::quotedIdentifier(fieldName));
    sql.setLines(lines);
}

namespace {

struct KeptParam {
    QString name;
    db::Variant value;
    bool bound;
};

QList<KeptParam> keepParams(db::Query& query)
{
    QList<KeptParam> kept;
    for (int i = 0; i < query.paramCount(); ++i) {
        const db::Param& p = query.param(i);
        kept.append({p.name(), p.value(), p.isBound()});
    }
    return kept;
}

void restoreParams(db::Query& query, const QList<KeptParam>& kept)
{
    for (const KeptParam& k : kept) {
        if (!k.bound)
            continue;
        if (db::Param* p = query.findParam(k.name))
            p->setValue(k.value);
    }
}

} // namespace

void OrdenaConsultaPeloTitulo(ui::DataGrid* grid, const QString& fieldName)
{
    ui::BusyCursor busy;
    db::Query* query = grid ? grid->query() : nullptr;
    if (!query)
        return;
    const QStringList previous = query->sql().lines();
    const QString s = query->sql().text();
    const QList<KeptParam> params = keepParams(*query);

    // Positions as 1-based indexes, 0 when absent.
    const QString lower = s.toLower();
    const qsizetype w = lower.indexOf(QLatin1String("where")) + 1;
    const qsizetype o = lower.indexOf(QLatin1String("order by")) + 1;
    const qsizetype end = s.endsWith(QLatin1String("\r\n")) ? s.size() - 2 : s.size();
    // Characters from 1-based `from` up to, not including, 1-based `to`.
    const auto piece = [&s](qsizetype from, qsizetype to) {
        return to > from ? s.mid(from - 1, to - from) : QString();
    };
    QString head = s;
    QString filter;
    QString order;
    if (w > 0 && o == 0) {
        filter = piece(w + 6, end + 1);
        head = s.left(w - 1);
    } else if (w == 0 && o > 0) {
        order = piece(o + 9, end + 1);
        head = s.left(o - 1);
    } else if (w > 0 && o > 0) {
        filter = piece(w + 6, o);
        order = piece(o + 9, end + 1);
        head = s.left(w - 1);
    }

    QString statement = head;
    if (!filter.isEmpty())
        statement += QStringLiteral(" where ") + filter.trimmed();
    const QString q = forms::quotedIdentifier(fieldName);
    const QString direction = s.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"))
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : QStringLiteral(" ASC /* ORDER ASC */");
    if (order != q)
        statement += QStringLiteral(" order by ") + q + direction;

    query->sql().setLines({statement});
    restoreParams(*query, params);
    try {
        query->close();
        query->open();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        ui::showMessage(QStringLiteral("Erro no filtro!"), ui::MessageIcon::Error, QString(), grid->window());
        query->sql().setLines(previous);
        restoreParams(*query, params);
        query->close();
        query->open();
        throw db::Abort();
    }
}

void bindResultColumns(ui::DataGrid& grid, db::Query& query)
{
    // Widths follow the first rows, which the list reads anyway.
    constexpr int kSampleRows = 50;
    if (query.isActive() && query.canFetchMore() && query.fetchedRowCount() < kSampleRows)
        query.fetchMore(kSampleRows - query.fetchedRowCount());
    grid.clearColumns();
    for (const QString& name : query.fieldNames())
        grid.addColumn({.fieldName = name, .caption = name, .width = 100});
    grid.fitColumnsToContent(kSampleRows);
    // New columns leave the view without a current cell; put the query's row back.
    if (query.isActive() && query.currentRow() >= 0)
        grid.setCurrentRecord(query.currentRow());
}

ToolStrip buildToolStrip(QWidget* parent, int buttonWidth, bool withLocaliza)
{
    ToolStrip strip;
    strip.panel = new ui::ToolBarPanel(parent);
    strip.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    ui::ToolBar* bar = strip.panel->toolBar();
    bar->setButtonSize(QSize(buttonWidth, 26));
    strip.ok = bar->addButton(new ui::ToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK")));
    strip.cancela = bar->addButton(new ui::ToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela")));
    bar->addDivider(QStringLiteral("ToolButton1"));
    if (withLocaliza) {
        strip.localiza = bar->addButton(new ui::ToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar")));
        strip.localiza->setHint(QStringLiteral("Localiza um registro"));
        strip.localiza->setHintShown(false);
        strip.localiza->setEnabled(false);
    }
    strip.tabela = bar->addButton(new ui::ToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela")));
    strip.tabela->setVisible(false);
    for (ui::ToolButton* b : {strip.ok, strip.cancela})
        b->setHintShown(false);
    return strip;
}

QColor selectedRowText()
{
    return Qt::white;
}

QColor selectedRowBackground()
{
    return QColor(10, 36, 106);
}

} // namespace tavro::dialogs
