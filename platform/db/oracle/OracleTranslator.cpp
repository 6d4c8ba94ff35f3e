/*
 * Translates one Oracle statement into steps for the target engine. translateOracle parses the
 * text, and Translator::statement turns the tree into SQL, commit, rollback, role, call or no-op
 * steps. query and select build a Scope per block, linked to the enclosing one, and expr writes
 * expressions against it. A side walk works out column classes (date, number, text, unknown) to
 * decide where Oracle's implicit conversions must be written out. TargetDialect supplies the
 * spelling, SchemaLookup the schemas, column classes and routines. The common-table stack and the
 * marker flag are shared state that query saves and restores; errors are thrown as DatabaseError.
 */
#include "platform/db/oracle/OracleTranslator.h"

#include "platform/db/oracle/OracleFunctionNames.h"
#include "platform/db/oracle/OracleParser.h"
#include "platform/db/oracle/TargetDialect.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlText.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tavro::db::oracle {

namespace {

// An Oracle-quoted literal without its trailing blanks (one kept, so that a
// blank literal stays a text and not null).
QString blankTrimmed(const QString& literal)
{
    // The literal still has its quotes. For 'a  ' (5 characters) end goes 4, 3, 2 and the result
    // is 'a'; for three blanks it stops at 2 as well, which keeps one blank. An empty literal
    // starts at end 1 and comes back unchanged.
    qsizetype end = literal.size() - 1; // the closing quote
    while (end > 2 && literal.at(end - 1) == u' ')
        --end;
    return literal.left(end) + u'\'';
}


// Both overloads leave by exception, so a function with a result may end in a call to fail without
// a return after it.
[[noreturn]] void fail(const QString& message)
{
    throw DatabaseError(message);
}

[[noreturn]] void fail(const char* message)
{
    throw DatabaseError(QString::fromUtf8(message));
}

// Quotes each part on its own and joins them with dots, so T.X is reported as ORA-00904: "T"."X":
// invalid identifier.
QString invalidIdentifier(const std::vector<Ident>& parts)
{
    QStringList list;
    for (const Ident& part : parts)
        list.append(u'"' + part.text + u'"');
    return QStringLiteral("ORA-00904: ") + list.join(u'.') + QStringLiteral(": invalid identifier");
}

// The operators for which expr converts each side to the class of the other one. AND, OR and
// arithmetic are not among them and take other branches there.
bool isComparison(const QString& op)
{
    return op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=";
}

// Pseudo-columns and clock functions with no faithful SQLite counterpart.
bool isUnsupportedPseudoColumn(const Ident& name)
{
    // A quoted "LEVEL" is an ordinary column name, so the list is checked for unquoted names only.
    if (name.quoted)
        return false;
    static const char* const names[] = {"ROWNUM", "LEVEL", "UID", "SYSTIMESTAMP", "CURRENT_DATE",
        "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "SESSIONTIMEZONE", "DBTIMEZONE"};
    for (const char* pseudo : names) {
        if (name.text == QLatin1String(pseudo))
            return true;
    }
    return false;
}

// Walks the arguments but not the query of a subquery expression, so a (+) inside a subquery does
// not send the enclosing block to outerJoinFrom.
bool containsMarker(const Expr& expr)
{
    if (expr.kind == ExprKind::Column && expr.outerJoin)
        return true;
    for (const ExprPtr& arg : expr.args) {
        if (containsMarker(*arg))
            return true;
    }
    return false;
}

// Top-level AND terms of a WHERE clause; a parenthesised AND chain is split too.
void splitAnd(const Expr& expr, std::vector<const Expr*>& terms)
{
    // Flattens both sides, so a AND (b AND c) gives the terms a, b, c in written order. A
    // parenthesised OR stays one term with its parentheses, since splitting it would change its
    // meaning.
    if (expr.kind == ExprKind::Binary && expr.op == u"AND") {
        splitAnd(*expr.args[0], terms);
        splitAnd(*expr.args[1], terms);
    } else if (expr.kind == ExprKind::Paren && expr.args.size() == 1 && expr.args[0]->kind == ExprKind::Binary
               && expr.args[0]->op == u"AND") {
        splitAnd(*expr.args[0], terms);
    } else {
        terms.push_back(&expr);
    }
}

// Gathers the (+) columns of one AND term. Once an OR has been passed, underOr stays true for
// everything below it, so a marker at any depth under that OR is refused. Like containsMarker, it
// does not enter subqueries.
void collectMarked(const Expr& expr, bool underOr, std::vector<const Expr*>& marked)
{
    if (expr.kind == ExprKind::Column && expr.outerJoin) {
        if (underOr)
            fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        marked.push_back(&expr);
        return;
    }
    const bool isOr = expr.kind == ExprKind::Binary && expr.op == u"OR";
    for (const ExprPtr& arg : expr.args)
        collectMarked(*arg, underOr || isOr, marked);
}

// Column references of an expression that may name tables of the enclosing
// block: all of them at the top, and inside subqueries those whose qualifier
// the subquery does not define itself.
class ReferenceCollector {
public:
    // The collected pointers refer to nodes of the statement tree, so they are valid only as long
    // as the tree is.
    explicit ReferenceCollector(std::vector<const Expr*>& out)
        : m_out(out)
    {
    }

    void expr(const Expr& e)
    {
        if (e.kind == ExprKind::Column) {
            // An empty m_local means the walk is still in the starting expression and not inside a
            // subquery's block, so every column counts. Inside a block, an unqualified name is
            // left out, because it cannot be told here whether it belongs to the subquery or to
            // the enclosing block.
            if (m_local.empty()) {
                m_out.push_back(&e);
            } else if (e.name.size() >= 2) {
                // The qualifier is looked up in every block entered so far, not just the
                // innermost: in a subquery within a subquery, a table of either one hides an outer
                // table of the same name.
                bool shadowed = false;
                for (const std::vector<QString>& names : m_local)
                    shadowed = shadowed || names.end() != std::find(names.begin(), names.end(), e.name.front().text);
                if (!shadowed)
                    m_out.push_back(&e);
            }
        }
        for (const ExprPtr& arg : e.args)
            expr(*arg);
        if (e.over) {
            for (const ExprPtr& p : e.over->partitionBy)
                expr(*p);
            for (const OrderItem& o : e.over->orderBy)
                expr(*o.expr);
        }
        if (e.query)
            query(*e.query);
    }

    void query(const Query& q)
    {
        for (const CommonTable& cte : q.with)
            query(*cte.query);
        for (const QueryTerm& term : q.terms) {
            if (term.nested) {
                query(*term.nested);
                continue;
            }
            const Select& s = *term.select;
            std::vector<QString> names;
            // An alias replaces the table name as qualifier, as in ScopeItem::matches. A derived
            // table is walked here, before names is pushed, so its body does not see the tables
            // listed beside it.
            auto addName = [&](const TableRef& ref) {
                if (ref.alias)
                    names.push_back(ref.alias->text);
                else if (!ref.name.empty())
                    names.push_back(ref.name.back().text);
                if (ref.derived)
                    query(*ref.derived);
            };
            for (const FromEntry& entry : s.from) {
                addName(entry.table);
                for (const Join& join : entry.joins)
                    addName(join.table);
            }
            // From here to the pop, this block's tables hide outer ones of the same name. The push
            // and the pop must stay paired, since an empty m_local is what marks the starting
            // expression.
            m_local.push_back(names);
            for (const SelectItem& item : s.items)
                expr(*item.expr);
            for (const FromEntry& entry : s.from) {
                for (const Join& join : entry.joins) {
                    if (join.on)
                        expr(*join.on);
                }
            }
            if (s.where)
                expr(*s.where);
            for (const ExprPtr& g : s.groupBy)
                expr(*g);
            if (s.having)
                expr(*s.having);
            m_local.pop_back();
        }
        for (const OrderItem& o : q.orderBy)
            expr(*o.expr);
    }

private:
    std::vector<const Expr*>& m_out;
    // One list of table qualifiers per subquery block being walked, the innermost last.
    std::vector<std::vector<QString>> m_local;
};

// One table of a FROM list as name lookup sees it. scopeItem fills it so that at most one of
// tableKey, derived and dual is set; with none of them set, the classes of its columns are
// unknown.
struct ScopeItem {
    std::optional<Ident> alias;
    std::vector<Ident> name;      // table, view or common table as written
    QString tableKey;             // key for SchemaLookup; empty unless a table or view
    QString ref;                  // how the output qualifies its columns
    // Body of a derived table or common table, used to work out column classes. It points into the
    // statement tree and is not owned.
    const Query* derived = nullptr;
    bool dual = false;

    bool matches(const Ident& qualifier) const
    {
        // Once a table has an alias, its own name no longer qualifies its columns: with FROM emp
        // e, e.id matches and emp.id does not.
        if (alias)
            return alias->text == qualifier.text;
        return !name.empty() && name.back().text == qualifier.text;
    }
};

// The tables one block can name, in FROM order with each entry followed by its joins. select and
// outerJoinFrom index items by that order.
struct Scope {
    std::vector<ScopeItem> items;
    // Scope of the enclosing block, or null at the top. It is a plain pointer to a scope on the
    // caller's stack, so a Scope must not outlive the call it was made in.
    const Scope* parent = nullptr;
};

// Searches from the innermost block outwards, so an inner table hides an outer one of the same
// name. With innermostOnly the search ends after the first block, which select uses for "t.*".
const ScopeItem* findQualifier(const Ident& qualifier, const Scope& scope, bool innermostOnly = false)
{
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const ScopeItem& item : s->items) {
            if (item.matches(qualifier))
                return &item;
        }
        if (innermostOnly)
            break;
    }
    return nullptr;
}

// Holds the state of one translation. The schema, dialect and parameter list are references and
// must outlive it; translateOracle makes a new object for each statement, so state left behind by
// a throw goes no further.
class Translator {
public:
    Translator(const SchemaLookup& schema, const TargetDialect& dialect, const QStringList& parameters)
        : m_schema(schema)
        , m_dialect(dialect)
        , m_parameters(parameters)
    {
    }

    // Appends to steps and leaves what is already there, which lets a block collect the steps of
    // its inner statements in order.
    void statement(const Statement& statement, std::vector<TranslatedStep>& steps);

private:
    // Names.
    QString sqlName(const QString& name) const { return m_dialect.name(name); }
    QString sqlName(const Ident& ident) const { return m_dialect.name(ident.text); }
    QString sqlNames(const std::vector<Ident>& names) const
    {
        QStringList list;
        for (const Ident& name : names)
            list.append(sqlName(name));
        return list.join(QStringLiteral(", "));
    }
    QString tableName(const std::vector<Ident>& name, bool creating = false) const;
    // A table whose rows the statement reads or writes.
    QString rowsTableName(const std::vector<Ident>& name) const;
    static QString tableKey(const std::vector<Ident>& name);
    const CommonTable* findCommonTable(const std::vector<Ident>& name) const;
    ScopeItem scopeItem(const TableRef& ref) const;
    Scope blockScope(const Select& select, const Scope* parent) const;
    const ScopeItem* findTable(const Ident& schema, const Ident& table, const Scope& scope) const;
    bool isRoutineReference(const Expr& column, const Scope& scope) const;
    QString outputName(const SelectItem& item, const Scope& scope) const;

    // Column classes for the implicit conversions.
    ColumnClass columnClass(const Expr& expr, const Scope& scope, int depth = 0) const;
    // The class of any expression, as far as it can be told without running it.
    ColumnClass expressionClass(const Expr& expr, const Scope& scope, int depth = 0) const;
    void resultClasses(const Query& query, std::vector<std::pair<QString, ColumnClass>>& out) const;
    ColumnClass itemColumnClass(const ScopeItem& item, const Ident& column, int depth) const;
    ColumnClass outputColumnClass(const Query& query, const Ident& column, int depth) const;
    int entryOf(const Expr& column, const Scope& scope) const;

    // Queries.
    QString query(const Query& query, const Scope* outer, bool withOrder = true);
    bool resultOrder(const Query& query, std::vector<SortKey>& keys) const;
    QString select(const Select& select, const Scope* outer, const std::vector<OrderItem>* orderBy);
    QString tableRefText(const TableRef& ref, const ScopeItem& item, const Scope* outer);
    QString outerJoinFrom(const Select& select, const Scope& scope, const Scope* outer, QStringList& where);
    QString orderItems(const std::vector<OrderItem>& items, const Scope& scope, bool nullOrdering);
    void checkOrderPositions(const Query& q) const;

    // Expressions.
    QString expr(const Expr& e, const Scope& scope);
    QString column(const Expr& e, const Scope& scope);
    QString function(const Expr& e, const Scope& scope);
    QString routineCall(const QString& name, const std::vector<ExprPtr>& args, const Scope& scope);
    QString compared(const Expr& value, ColumnClass other, const Scope& scope);
    QString arithmeticOperand(const Expr& value, const Scope& scope);
    bool isNumberArithmetic(const Expr& e, const Scope& scope);
    void arithmeticProgram(const Expr& e, const Scope& scope, QString& program, QStringList& operands);
    QString stored(const Expr& value, ColumnClass target, const Scope& scope);
    void concatenated(const Expr& e, const Scope& scope, QStringList& parts);

    // Statements.
    QString insert(const Insert& insert);
    QString update(const Update& update);
    QString del(const Delete& del);
    QString createTable(const CreateTable& table);
    QString constraint(const Constraint& constraint);
    QString createIndex(const CreateIndex& index);

    const SchemaLookup& m_schema;
    const TargetDialect& m_dialect;
    // Names in the order of the parser's numbering: parameter n of the tree is element n - 1.
    const QStringList& m_parameters;
    // Common tables visible at the current point, the innermost last, as pointers into the tree.
    // query pushes them and cuts the list back to its old length when it ends.
    std::vector<const CommonTable*> m_commonTables;
    bool m_markersAllowed = false; // while writing the ON clause made of (+) terms
};

// ---------------------------------------------------------------- names

QString Translator::tableName(const std::vector<Ident>& name, bool creating) const
{
    // A single name passes without a check, so an unknown table is left for the engine to report.
    // Two parts need a known schema in front; three or more parts fail.
    if (name.size() == 1)
        return sqlName(name.front());
    if (name.size() == 2 && m_schema.isSchema(name.front().text))
        return m_dialect.schemaObject(name[0].text, name[1].text);
    if (creating && name.size() == 2)
        fail(QStringLiteral("ORA-01918: user '%1' does not exist").arg(name.front().text));
    fail("ORA-00942: table or view does not exist");
}

QString Translator::rowsTableName(const std::vector<Ident>& name) const
{
    // Differs from tableName only for schema.table, where the dialect may name the place of the
    // rows differently from the object itself. DDL uses tableName; reads, inserts, updates and
    // deletes come here.
    if (name.size() == 2 && m_schema.isSchema(name.front().text))
        return m_dialect.rowsOf(name[0].text, name[1].text);
    return tableName(name);
}

QString Translator::tableKey(const std::vector<Ident>& name)
{
    return dottedName(name);
}

const CommonTable* Translator::findCommonTable(const std::vector<Ident>& name) const
{
    // A name with a schema in front cannot mean a common table.
    if (name.size() != 1)
        return nullptr;
    // Searched from the back, so the definition of an inner WITH hides an outer one of the same
    // name.
    for (auto it = m_commonTables.rbegin(); it != m_commonTables.rend(); ++it) {
        if ((*it)->name.text == name.front().text)
            return *it;
    }
    return nullptr;
}

ScopeItem Translator::scopeItem(const TableRef& ref) const
{
    // The order of the tests decides what a name means: a derived table first, then DUAL, then a
    // common table, and a schema table last. tableRefText tests in the same order and must stay in
    // step, or the text and the scope would speak of different tables.
    ScopeItem item;
    item.alias = ref.alias;
    item.name = ref.name;
    if (ref.derived) {
        item.derived = ref.derived.get();
        // Without an alias ref stays empty, and column then writes the bare column name.
        item.ref = ref.alias ? sqlName(*ref.alias) : QString();
        return item;
    }
    const bool dual = (ref.name.size() == 1 && ref.name[0].is("DUAL"))
        || (ref.name.size() == 2 && ref.name[0].is("SYS") && ref.name[1].is("DUAL"));
    if (dual) {
        item.dual = true;
        item.ref = ref.alias ? sqlName(*ref.alias) : QStringLiteral("DUAL");
        return item;
    }
    if (const CommonTable* cte = findCommonTable(ref.name)) {
        // With a column list the names come from the list; leave their class unknown.
        if (cte->columns.empty())
            item.derived = cte->query.get();
        item.ref = ref.alias ? sqlName(*ref.alias) : sqlName(cte->name);
        return item;
    }
    // Set on this path alone, so a non-empty tableKey means that SchemaLookup can be asked for the
    // column classes.
    item.tableKey = tableKey(ref.name);
    item.ref = ref.alias ? sqlName(*ref.alias) : rowsTableName(ref.name);
    return item;
}

Scope Translator::blockScope(const Select& select, const Scope* parent) const
{
    Scope scope;
    scope.parent = parent;
    // Pushes an entry and then its joins. select walks the FROM list with a running index into
    // items and relies on exactly this order.
    for (const FromEntry& entry : select.from) {
        scope.items.push_back(scopeItem(entry.table));
        for (const Join& join : entry.joins)
            scope.items.push_back(scopeItem(join.table));
    }
    return scope;
}

// Finds the table meant by schema.table.column. A table with an alias is passed over, because the
// alias hides its full name, and so is one written without its schema.
const ScopeItem* Translator::findTable(const Ident& schema, const Ident& table, const Scope& scope) const
{
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const ScopeItem& item : s->items) {
            if (!item.alias && item.name.size() == 2 && item.name[0].text == schema.text
                && item.name[1].text == table.text)
                return &item;
        }
    }
    return nullptr;
}

bool Translator::isRoutineReference(const Expr& column, const Scope& scope) const
{
    if (column.kind != ExprKind::Column || column.name.size() < 2)
        return false;
    // In a.b a table or alias named a wins over a routine a.b. column resolves two-part names in
    // the same order, so the heading and the written text agree.
    if (column.name.size() == 2 && findQualifier(column.name[0], scope))
        return false;
    return m_schema.isRoutine(dottedName(column.name));
}

QString Translator::outputName(const SelectItem& item, const Scope& scope) const
{
    // Oracle's names: the alias, else a column's own name, else the text written.
    if (item.alias)
        return item.alias->text;
    // T.SALARY is headed SALARY. A routine called without parentheses looks like a column in the
    // tree, so it is sorted out here and headed by the text as written.
    const Expr& e = *item.expr;
    if (e.kind == ExprKind::Column && !isRoutineReference(e, scope)) {
        return e.name.back().text;
    }
    return item.writtenText;
}

// ---------------------------------------------------------------- column classes

ColumnClass Translator::columnClass(const Expr& expr, const Scope& scope, int depth) const
{
    // The depth limit ends the walk through derived tables within derived tables with Unknown, so
    // a very deep nesting loses its conversions instead of exhausting the stack.
    if (expr.kind != ExprKind::Column || depth > 32)
        return ColumnClass::Unknown;
    const std::vector<Ident>& parts = expr.name;
    if (parts.size() == 1) {
        const Ident& name = parts.front();
        if (name.is("SYSDATE"))
            return ColumnClass::Date;
        if (name.is("USER"))
            return ColumnClass::Text;
        // Looks for the block in which exactly one table knows the column. No hit moves the search
        // to the enclosing block; two hits end it with Unknown, because the name is ambiguous
        // there and an outer table must not be taken instead.
        for (const Scope* s = &scope; s; s = s->parent) {
            ColumnClass found = ColumnClass::Unknown;
            int hits = 0;
            for (const ScopeItem& item : s->items) {
                const ColumnClass c = itemColumnClass(item, name, depth + 1);
                if (c != ColumnClass::Unknown) {
                    found = c;
                    ++hits;
                }
            }
            if (hits == 1)
                return found;
            if (hits > 1)
                return ColumnClass::Unknown;
        }
        return ColumnClass::Unknown;
    }
    if (parts.size() == 2) {
        const ScopeItem* item = findQualifier(parts[0], scope);
        return item ? itemColumnClass(*item, parts[1], depth + 1) : ColumnClass::Unknown;
    }
    if (parts.size() == 3) {
        if (const ScopeItem* item = findTable(parts[0], parts[1], scope))
            return itemColumnClass(*item, parts[2], depth + 1);
        // The table is not in any FROM list in scope, but its schema is known, so the schema is
        // asked directly with the key "schema.table".
        if (m_schema.isSchema(parts[0].text))
            return m_schema.columnClass(parts[0].text + u'.' + parts[1].text, parts[2].text);
    }
    return ColumnClass::Unknown;
}

ColumnClass Translator::expressionClass(const Expr& e, const Scope& scope, int depth) const
{
    // Works from the tree alone. Unknown is a valid answer and means that no conversion is added
    // on the strength of this expression.
    if (depth > 32)
        return ColumnClass::Unknown;
    auto classOf = [&](const Expr& x) { return expressionClass(x, scope, depth + 1); };
    // The first branch whose class is known decides, as the server takes the
    // type of the first result.
    auto firstKnown = [&](std::size_t from, std::size_t step, std::size_t end) {
        // CASE and DECODE keep conditions and results in one argument list, so step 2 visits the
        // results and skips the conditions. Branches of unknown class, such as NULL, are passed
        // over.
        for (std::size_t i = from; i < end; i += step) {
            const ColumnClass c = classOf(*e.args[i]);
            if (c != ColumnClass::Unknown)
                return c;
        }
        return ColumnClass::Unknown;
    };
    switch (e.kind) {
    case ExprKind::Column:
        return columnClass(e, scope, depth);
    case ExprKind::String:
        return ColumnClass::Text;
    case ExprKind::Number:
        return ColumnClass::Number;
    case ExprKind::Paren:
        return e.args.size() == 1 ? classOf(*e.args[0]) : ColumnClass::Unknown;
    case ExprKind::Unary:
        return ColumnClass::Number;
    case ExprKind::Binary: {
        if (e.op == u"||")
            return ColumnClass::Text;
        if (e.op == u"+" || e.op == u"-") {
            // Date arithmetic: date - date is a number of days, date + date has no class, date +
            // 1, date - 1 and 1 + date are dates. What is left counts as a number, including
            // operands of unknown class.
            const ColumnClass left = classOf(*e.args[0]);
            const ColumnClass right = classOf(*e.args[1]);
            if (left == ColumnClass::Date && right == ColumnClass::Date)
                return e.op == u"-" ? ColumnClass::Number : ColumnClass::Unknown;
            if (left == ColumnClass::Date || (right == ColumnClass::Date && e.op == u"+"))
                return ColumnClass::Date;
            return ColumnClass::Number;
        }
        if (e.op == u"*" || e.op == u"/")
            return ColumnClass::Number;
        return ColumnClass::Unknown;
    }
    case ExprKind::Case: {
        // The arguments are the operand if there is one, then WHEN and THEN in pairs, then ELSE.
        // With an operand the first THEN is args[2], without it args[1]; ELSE is cut off by end
        // and tried last.
        std::size_t first = e.hasOperand ? 2 : 1;
        const std::size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        ColumnClass c = firstKnown(first, 2, end);
        if (c == ColumnClass::Unknown && e.hasElse)
            c = classOf(*e.args.back());
        return c;
    }
    case ExprKind::Function: {
        // Routines with a dotted name and quoted names get no class, since the lists below hold
        // built-in functions only.
        if (e.name.size() != 1 || e.name.front().quoted)
            return ColumnClass::Unknown;
        const QString& f = e.name.front().text;
        const std::size_t argc = e.args.size();
        static const QStringList dates = {QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"),
                                          QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY")};
        static const QStringList texts = {QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"), QStringLiteral("UPPER"),
                                          QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"),
                                          QStringLiteral("RPAD"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
                                          QStringLiteral("TRIM"), QStringLiteral("REPLACE"), QStringLiteral("CHR")};
        static const QStringList numbers = {QStringLiteral("TO_NUMBER"), QStringLiteral("COUNT"), QStringLiteral("SUM"),
                                            QStringLiteral("AVG"), QStringLiteral("LENGTH"), QStringLiteral("INSTR"),
                                            QStringLiteral("MOD"), QStringLiteral("ABS"), QStringLiteral("SIGN"),
                                            QStringLiteral("FLOOR"), QStringLiteral("CEIL"), QStringLiteral("POWER"),
                                            QStringLiteral("SQRT"), QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
                                            QStringLiteral("DENSE_RANK"), QStringLiteral("MONTHS_BETWEEN"),
                                            QStringLiteral("ASCII")};
        if (dates.contains(f))
            return ColumnClass::Date;
        if (texts.contains(f))
            return ColumnClass::Text;
        if (numbers.contains(f))
            return ColumnClass::Number;
        // Both work on dates and on numbers, so the first argument decides. An argument of unknown
        // class makes the result a number.
        if ((f == u"TRUNC" || f == u"ROUND") && argc >= 1)
            return classOf(*e.args[0]) == ColumnClass::Date ? ColumnClass::Date : ColumnClass::Number;
        if ((f == u"NVL" || f == u"COALESCE" || f == u"GREATEST" || f == u"LEAST") && argc >= 1)
            return firstKnown(0, 1, argc);
        if ((f == u"MIN" || f == u"MAX") && argc == 1)
            return classOf(*e.args[0]);
        if (f == u"NVL2" && argc == 3)
            return firstKnown(1, 1, 3);
        if (f == u"DECODE" && argc >= 3) {
            // The results are args[2], args[4] and so on. DECODE(x, 1, 'a', 'b') has argc 4: end
            // is 3, so args[2] is tried and args[3], the default, comes last. With argc 5 there is
            // no default, and args[2] and args[4] are tried.
            ColumnClass c = firstKnown(2, 2, argc - ((argc - 1) % 2 == 0 ? 0 : 1));
            if (c == ColumnClass::Unknown && argc % 2 == 0)
                c = classOf(*e.args.back());
            return c;
        }
        return ColumnClass::Unknown;
    }
    case ExprKind::Parameter:
        // param counts from 1 and the list from 0. value() gives an empty name for an index
        // outside the list instead of asserting.
        return m_dialect.parameterClass(e.param, m_parameters.value(e.param - 1));
    case ExprKind::Subquery: {
        std::vector<std::pair<QString, ColumnClass>> classes;
        // A subquery used as a value has one column, so any other number of collected classes
        // leaves it unknown.
        resultClasses(*e.query, classes);
        return classes.size() == 1 ? classes.front().second : ColumnClass::Unknown;
    }
    default:
        return ColumnClass::Unknown;
    }
}

void Translator::resultClasses(const Query& q, std::vector<std::pair<QString, ColumnClass>>& out) const
{
    if (q.terms.empty())
        return;
    // The first arm of a UNION or similar gives the names and classes for the whole query; later
    // arms are not looked at.
    const QueryTerm& term = q.terms.front();
    if (term.nested) {
        resultClasses(*term.nested, out);
        return;
    }
    const Select& select = *term.select;
    const Scope scope = blockScope(select, nullptr);
    for (const SelectItem& item : select.items) {
        // A * is skipped because its columns are not listed here, so out may be shorter than the
        // real row. The entries carry names, and their positions must not be taken for column
        // positions.
        if (item.expr->kind == ExprKind::Star)
            continue;
        out.emplace_back(outputName(item, scope), expressionClass(*item.expr, scope));
    }
}

ColumnClass Translator::itemColumnClass(const ScopeItem& item, const Ident& column, int depth) const
{
    // At most one of these sources is set for an item. A common table with a column list has none
    // of them, and its columns stay Unknown.
    if (!item.tableKey.isEmpty())
        return m_schema.columnClass(item.tableKey, column.text);
    if (item.dual)
        return column.is("DUMMY") ? ColumnClass::Text : ColumnClass::Unknown;
    if (item.derived)
        return outputColumnClass(*item.derived, column, depth + 1);
    return ColumnClass::Unknown;
}

ColumnClass Translator::outputColumnClass(const Query& query, const Ident& column, int depth) const
{
    if (depth > 32 || query.terms.empty())
        return ColumnClass::Unknown;
    // As in resultClasses, the first arm speaks for the whole query.
    const QueryTerm& term = query.terms.front();
    if (term.nested)
        return outputColumnClass(*term.nested, column, depth + 1);
    const Select& select = *term.select;
    const Scope scope = blockScope(select, nullptr);
    for (const SelectItem& item : select.items) {
        // The first table with a known class for the column wins. For "t.*" only tables that match
        // the qualifier are asked. If none knows the column, the search goes on with the next
        // select item.
        if (item.expr->kind == ExprKind::Star) {
            for (const ScopeItem& source : scope.items) {
                if (!item.expr->name.empty() && !source.matches(item.expr->name.back()))
                    continue;
                const ColumnClass c = itemColumnClass(source, column, depth + 1);
                if (c != ColumnClass::Unknown)
                    return c;
            }
            continue;
        }
        // Compared with the output name, so for SELECT hired AS d the enclosing block finds the
        // class under D and not under HIRED.
        if (outputName(item, scope) == column.text)
            return expressionClass(*item.expr, scope, depth + 1);
    }
    return ColumnClass::Unknown;
}

// Index, among the block's own FROM items, of the table a column belongs to; -1 when unknown.
int Translator::entryOf(const Expr& column, const Scope& scope) const
{
    const std::vector<Ident>& parts = column.name;
    const int count = static_cast<int>(scope.items.size());
    if (parts.size() == 1) {
        // An unqualified column belongs to the one table that knows its class. If two know it, a
        // marked column is an error, because its outer table must be certain, while an unmarked
        // one just counts as unknown.
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (itemColumnClass(scope.items[static_cast<std::size_t>(i)], parts[0], 0) != ColumnClass::Unknown) {
                if (found >= 0 && column.outerJoin)
                    fail("ORA-00918: column ambiguously defined");
                if (found >= 0)
                    return -1;
                found = i;
            }
        }
        return found;
    }
    // Only the block's own tables are compared, not the parent scopes, so a reference to an
    // enclosing block gives -1. outerJoinFrom relies on this to recognise such columns.
    for (int i = 0; i < count; ++i) {
        const ScopeItem& item = scope.items[static_cast<std::size_t>(i)];
        if (parts.size() == 2 && item.matches(parts[0]))
            return i;
        if (parts.size() == 3 && !item.alias && item.name.size() == 2 && item.name[0].text == parts[0].text
            && item.name[1].text == parts[1].text)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- queries

QString Translator::query(const Query& q, const Scope* outer, bool withOrder)
{
    // A subquery is a block of its own: markers inside it are its business.
    const bool markersAllowed = m_markersAllowed;
    m_markersAllowed = false;
    // Length of the common-table stack on entry. The query cuts back to it at the end, so its WITH
    // names are not visible outside it.
    const std::size_t commonTableMark = m_commonTables.size();

    QString out;
    if (!q.with.empty()) {
        QStringList tables;
        for (const CommonTable& cte : q.with) {
            QString text = sqlName(cte.name);
            if (!cte.columns.empty())
                text += QStringLiteral(" (") + sqlNames(cte.columns) + u')';
            text += QStringLiteral(" AS (") + query(*cte.query, outer) + u')';
            tables.append(text);
            // Pushed after its text is written. A common table can therefore use those defined
            // before it, while its own name inside its body is not resolved to itself.
            m_commonTables.push_back(&cte);
        }
        out = QStringLiteral("WITH ") + tables.join(QStringLiteral(", ")) + u' ';
    }

    checkOrderPositions(q);
    // The ORDER BY of a compound query sorts result columns and not tables, so this scope has no
    // items of its own. Qualifiers are then sought in the enclosing blocks alone.
    const Scope resultScope{{}, outer};
    // A plain SELECT writes its own ORDER BY, because the sort expressions may need its tables.
    // withOrder has an effect in this branch only, which is also the only shape resultOrder
    // accepts.
    if (q.terms.size() == 1 && q.terms.front().select) {
        out += select(*q.terms.front().select, outer, q.orderBy.empty() || !withOrder ? nullptr : &q.orderBy);
    } else if (q.terms.size() == 1 && q.orderBy.empty()) {
        // A single parenthesised query without an ORDER BY of its own is written without the extra
        // level. With one, it goes through the loop below so that the outer order follows the
        // wrapped inner query.
        out += query(*q.terms.front().nested, outer);
    } else {
        for (std::size_t i = 0; i < q.terms.size(); ++i) {
            // setOperators[i - 1] stands between arm i - 1 and arm i, so there is one operator
            // fewer than there are arms.
            if (i > 0)
                out += u' ' + q.setOperators[static_cast<qsizetype>(i - 1)] + u' ';
            const QueryTerm& term = q.terms[i];
            out += term.select ? select(*term.select, outer, nullptr)
                               : m_dialect.nestedArm(query(*term.nested, outer), static_cast<int>(i));
        }
        if (!q.orderBy.empty())
            out += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy, resultScope, true);
    }

    // Puts back what was saved on entry. The marker flag matters when a subquery sits in an ON
    // clause that outerJoinFrom is writing: the rest of that clause may still contain (+).
    m_commonTables.resize(commonTableMark);
    m_markersAllowed = markersAllowed;
    return out;
}

// How many columns a select list gives, or -1 where a * leaves that to the
// engine.
int resultWidth(const Select& select)
{
    for (const SelectItem& item : select.items) {
        if (item.expr->kind == ExprKind::Star)
            return -1;
    }
    return static_cast<int>(select.items.size());
}

// A number in a query's ORDER BY names a result column by its position; one
// that names none is Oracle's error, not the engine's internal one.
void Translator::checkOrderPositions(const Query& q) const
{
    // A nested first arm has no select, so its width counts as unknown and the check is left out,
    // as it is for a *.
    const Select* first = q.terms.empty() ? nullptr : q.terms.front().select.get();
    const qlonglong count = first ? resultWidth(*first) : -1;
    if (q.orderBy.empty() || count < 0)
        return;
    for (const OrderItem& o : q.orderBy) {
        if (o.expr->kind != ExprKind::Number)
            continue;
        bool whole = false;
        // Only whole numbers are positions; 1.5 fails the conversion and passes. With two select
        // items, ORDER BY 3 and ORDER BY 0 are both refused.
        const qlonglong position = o.expr->op.toLongLong(&whole);
        if (whole && (position < 1 || position > count))
            fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression");
    }
}

// A query's ORDER BY as keys over its result columns, where each item is a
// result column by position, by its alias, or as the same column reference
// written in the select list (one only); false, leaving it to the engine,
// for anything else: an expression, a column not selected, a compound query.
bool Translator::resultOrder(const Query& q, std::vector<SortKey>& keys) const
{
    // keys may already hold some entries when a later item makes this return false, so the caller
    // must use them only on true.
    if (q.orderBy.empty() || q.terms.size() != 1 || !q.terms.front().select)
        return false;
    const std::vector<SelectItem>& items = q.terms.front().select->items;
    const int count = resultWidth(*q.terms.front().select);
    if (count < 0)
        return false;
    // Quoting is part of the comparison: X and "X" do not count as the same reference here, and
    // the order is then left to the engine.
    auto same = [](const std::vector<Ident>& a, const std::vector<Ident>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Ident& x, const Ident& y) {
            return x.text == y.text && x.quoted == y.quoted;
        });
    };
    // Gives the index of the single matching item, -1 for none and -2 for several. Both negative
    // values end in false below, because an ambiguous name must not pick a column at random.
    auto only = [&](const auto& matches) {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (!matches(items[static_cast<std::size_t>(i)]))
                continue;
            if (found >= 0)
                return -2;
            found = i;
        }
        return found;
    };
    for (const OrderItem& o : q.orderBy) {
        const Expr& e = *o.expr;
        int column = -1;
        if (e.kind == ExprKind::Number) {
            bool ok = false;
            const int position = e.op.toInt(&ok);
            // Positions count from 1 and keys from 0: ORDER BY 2 gives column 1.
            column = ok && position >= 1 && position <= count ? position - 1 : -1;
        } else if (e.kind == ExprKind::Column && !e.outerJoin && e.name.size() == 1) {
            // A bare name: the one result column of that name (its alias, or
            // the column's own name where it has none).
            column = only([&](const SelectItem& item) {
                // An alias hides the column's own name: for SELECT a AS b, ORDER BY b finds the
                // column and ORDER BY a does not, which leaves the order to the engine.
                if (item.alias)
                    return same({*item.alias}, e.name);
                return item.expr->kind == ExprKind::Column && same({item.expr->name.back()}, e.name);
            });
        } else if (e.kind == ExprKind::Column && !e.outerJoin) {
            column = only([&](const SelectItem& item) {
                return item.expr->kind == ExprKind::Column && same(item.expr->name, e.name);
            });
        }
        if (column < 0)
            return false;
        // Without a NULLS clause, descending order puts nulls first and ascending order last.
        // orderItems writes the same rule as SQL; the two must agree, or the reader's order would
        // differ from the engine's.
        const bool nullsFirst = o.nulls == OrderItem::Nulls::First
            || (o.nulls == OrderItem::Nulls::Default && o.descending);
        keys.push_back({column, o.descending, nullsFirst});
    }
    return true;
}

QString Translator::tableRefText(const TableRef& ref, const ScopeItem& item, const Scope* outer)
{
    // Goes back through query, which gives the body a block of its own and switches markers off
    // for it.
    if (ref.derived)
        return m_dialect.derivedTable(query(*ref.derived, outer), ref.alias ? sqlName(*ref.alias) : QString());
    const QString alias = ref.alias ? u' ' + sqlName(*ref.alias) : QString();
    if (item.dual)
        return m_dialect.dualTable() + u' ' + item.ref;
    if (const CommonTable* cte = findCommonTable(ref.name))
        return sqlName(cte->name) + alias;
    return rowsTableName(ref.name) + alias;
}

QString Translator::select(const Select& s, const Scope* outer, const std::vector<OrderItem>* orderBy)
{
    // Everything in the block is written against this scope. Subqueries get its address as their
    // parent, which is how correlated references are resolved.
    const Scope scope = blockScope(s, outer);

    QString from;
    QStringList where;
    if (s.where && containsMarker(*s.where)) {
        from = outerJoinFrom(s, scope, outer, where);
    } else {
        QStringList entries;
        // Runs through scope.items in step with the FROM list: first the entry, then its joins, as
        // blockScope pushed them. Skipping an increment would give later tables the wrong
        // reference.
        std::size_t index = 0;
        for (const FromEntry& entry : s.from) {
            QString text = tableRefText(entry.table, scope.items[index++], outer);
            for (const Join& join : entry.joins) {
                text += u' ' + join.type + u' ' + tableRefText(join.table, scope.items[index++], outer);
                if (join.on)
                    text += QStringLiteral(" ON ") + expr(*join.on, scope);
                else if (!join.usingColumns.empty())
                    text += QStringLiteral(" USING (") + sqlNames(join.usingColumns) + u')';
            }
            entries.append(text);
        }
        from = entries.join(QStringLiteral(", "));
        if (s.where)
            where.append(expr(*s.where, scope));
    }

    QStringList items;
    for (const SelectItem& item : s.items) {
        const Expr& e = *item.expr;
        if (e.kind == ExprKind::Star) {
            if (e.name.empty()) {
                items.append(QStringLiteral("*"));
            } else if (e.name.size() == 1) {
                // Only this block's own tables count for "t.*", not those of an enclosing block.
                // If the qualifier is not found, it is written as it stands and the engine
                // decides.
                const ScopeItem* source = findQualifier(e.name.front(), scope, true);
                items.append((source && !source->ref.isEmpty() ? source->ref : sqlName(e.name.front()))
                             + QStringLiteral(".*"));
            } else if (e.name.size() == 2) {
                const ScopeItem* source = findTable(e.name[0], e.name[1], scope);
                items.append((source ? source->ref : rowsTableName(e.name)) + QStringLiteral(".*"));
            } else {
                fail(invalidIdentifier(e.name));
            }
            continue;
        }
        // Every column gets an explicit name, so that the result is headed as Oracle would head it
        // and not by the translated expression text.
        items.append(expr(e, scope) + QStringLiteral(" AS ") + m_dialect.outputName(outputName(item, scope)));
    }

    QString out = QStringLiteral("SELECT ");
    if (s.distinct)
        out += QStringLiteral("DISTINCT ");
    out += items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        out += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!s.groupBy.empty()) {
        QStringList groups;
        // A number there is a constant in Oracle, a column's position here.
        for (const ExprPtr& g : s.groupBy)
            groups.append(g->kind == ExprKind::Number ? expr(*g, scope) + QStringLiteral(" + 0") : expr(*g, scope));
        out += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (s.having)
        out += QStringLiteral(" HAVING ") + expr(*s.having, scope);
    if (orderBy)
        out += QStringLiteral(" ORDER BY ") + orderItems(*orderBy, scope, true);
    return out;
}

// FROM list of a block whose WHERE holds (+) markers: every marked term goes
// into the ON clause of its outer table, which is written as a LEFT JOIN as
// soon as every table that clause names is written before it.
QString Translator::outerJoinFrom(const Select& s, const Scope& scope, const Scope* outer, QStringList& where)
{
    // With joined entries refused, each FROM entry is exactly one scope item. From here on
    // s.from[i], scope.items[i] and outers[i] mean the same table.
    for (const FromEntry& entry : s.from) {
        if (!entry.joins.empty())
            fail("ORA-25156: old style outer join (+) cannot be used with ANSI joins");
    }
    const std::size_t count = s.from.size();

    std::vector<const Expr*> terms;
    splitAnd(*s.where, terms);

    // What is known of one table as the outer side of a join. on holds its marked terms, needs the
    // tables those terms name, which must be written before it. An empty on means that the table
    // is preserved.
    struct Outer {
        std::vector<const Expr*> on;
        std::set<std::size_t> needs;
    };
    std::vector<Outer> outers(count);
    std::vector<const Expr*> kept;

    for (const Expr* term : terms) {
        std::vector<const Expr*> marked;
        collectMarked(*term, false, marked);
        if (marked.empty()) {
            // A term without a marker filters the joined rows, so it stays in WHERE. In the ON
            // clause it would no longer remove rows.
            kept.push_back(term);
            continue;
        }
        // All markers of one term must lie in the same table, which becomes the target. For a.id =
        // b.id(+) with FROM a, b the target is 1.
        int target = -1;
        for (const Expr* column : marked) {
            const int entry = entryOf(*column, scope);
            if (entry < 0) {
                // The column is not in this block. If an enclosing block knows the qualifier, the
                // marker was put on a correlated column, which has its own error; otherwise the
                // name is unknown.
                if (column->name.size() == 2 && findQualifier(column->name[0], scope))
                    fail("ORA-01705: an outer join cannot be specified on a correlation column");
                fail(invalidIdentifier(column->name));
            }
            if (target >= 0 && target != entry)
                fail("ORA-01468: a predicate may reference only one outer-joined table");
            target = entry;
        }
        Outer& joined = outers[static_cast<std::size_t>(target)];
        joined.on.push_back(term);
        // Collects the other tables of the term, also from inside its subqueries. In a.id =
        // b.id(+) the reference a.id puts 0 into the needs of table 1; b(+).kind = 'x' style terms
        // with constants add nothing.
        std::vector<const Expr*> references;
        ReferenceCollector collector(references);
        collector.expr(*term);
        for (const Expr* reference : references) {
            // References of unknown table, among them those to an enclosing block, give -1 and put
            // no demand on the order.
            const int entry = reference->outerJoin ? target : entryOf(*reference, scope);
            if (entry >= 0 && entry != target)
                joined.needs.insert(static_cast<std::size_t>(entry));
        }
    }

    std::vector<bool> written(count, false);
    std::vector<std::size_t> pending;
    QString from;
    bool any = false;
    std::vector<const Expr*> demoted; // marked terms of a table that ends up preserved

    // Markers are allowed just while the ON terms are written; column refuses them elsewhere. Each
    // term is written without its (+), whose meaning the LEFT JOIN has taken over.
    auto writeOuter = [&](std::size_t i) {
        QStringList on;
        m_markersAllowed = true;
        for (const Expr* term : outers[i].on)
            on.append(expr(*term, scope));
        m_markersAllowed = false;
        from += QStringLiteral(" LEFT JOIN ") + tableRefText(s.from[i].table, scope.items[i], outer)
            + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        written[i] = true;
    };
    auto writePreserved = [&](std::size_t i) {
        if (any)
            from += m_dialect.preservedTableSeparator();
        from += tableRefText(s.from[i].table, scope.items[i], outer);
        written[i] = true;
        any = true;
    };
    // Writes every pending table whose needs are met, but only once a preserved table stands on
    // the left for a LEFT JOIN. After each write the scan starts again: erase has invalidated the
    // iterator, and the new table may have freed an earlier one.
    auto flush = [&] {
        bool progress = true;
        while (progress && any) {
            progress = false;
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                bool ready = true;
                for (std::size_t need : outers[*it].needs)
                    ready = ready && written[need];
                if (ready) {
                    const std::size_t i = *it;
                    pending.erase(it);
                    writeOuter(i);
                    progress = true;
                    break;
                }
            }
        }
    };

    // Trace for FROM c, b, a with a.x = b.x(+) AND b.y = c.y(+): c and b wait, then a is written
    // as preserved. flush passes over c, which needs b, writes b, starts again and writes c.
    for (std::size_t i = 0; i < count; ++i) {
        if (outers[i].on.empty())
            writePreserved(i);
        else
            pending.push_back(i);
        flush();
    }
    if (!any && !pending.empty()) {
        // Every table is outer-joined to constants only: the first one is the
        // preserved table and its marked terms filter it.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            // With a.x(+) = 1 AND b.y(+) = 2 neither table needs another. a is written first and
            // its term goes to WHERE, then flush joins b with its own term in ON.
            if (outers[*it].needs.empty()) {
                const std::size_t i = *it;
                pending.erase(it);
                demoted = outers[i].on;
                writePreserved(i);
                flush();
                break;
            }
        }
    }
    // What is still waiting can never become ready, since its needs form a circle: a.x = b.x(+)
    // AND b.y = a.y(+) leaves a and b waiting for each other.
    if (!pending.empty())
        fail("ORA-01416: two tables cannot be outer-joined to each other");

    for (const Expr* term : kept)
        where.append(expr(*term, scope));
    // The demoted terms still carry their (+) in the tree, so column would refuse them without the
    // flag.
    m_markersAllowed = true;
    for (const Expr* term : demoted)
        where.append(expr(*term, scope));
    m_markersAllowed = false;
    return from;
}

QString Translator::orderItems(const std::vector<OrderItem>& items, const Scope& scope, bool nullOrdering)
{
    QStringList list;
    for (const OrderItem& item : items) {
        QString text = expr(*item.expr, scope);
        if (item.descending)
            text += QStringLiteral(" DESC");
        else if (item.explicitDirection)
            text += QStringLiteral(" ASC");
        // createIndex passes false, so index columns get a direction but no NULLS clause; queries
        // and window functions pass true.
        if (nullOrdering) {
            // Oracle sorts nulls as the greatest value; SQLite as the least.
            switch (item.nulls) {
            case OrderItem::Nulls::First:
                text += QStringLiteral(" NULLS FIRST");
                break;
            case OrderItem::Nulls::Last:
                text += QStringLiteral(" NULLS LAST");
                break;
            case OrderItem::Nulls::Default:
                text += item.descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
                break;
            }
        }
        list.append(text);
    }
    return list.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- expressions

QString Translator::expr(const Expr& e, const Scope& scope)
{
    // Writes one expression node and, through recursion, what lies below it. Parentheses are nodes
    // of the tree, so precedence comes out as it was written and no branch has to work it out.
    switch (e.kind) {
    case ExprKind::Null:
        return QStringLiteral("NULL");
    case ExprKind::String:
        return m_dialect.stringLiteral(e.op);
    case ExprKind::Number:
        // SQLite would read 1e400 as infinity.
        if (!std::isfinite(e.op.toDouble()))
            fail("ORA-01426: numeric overflow");
        return e.op;
    case ExprKind::Parameter:
        // param counts from 1, so the name is element param - 1.
        return m_dialect.parameter(e.param, m_parameters.value(e.param - 1));
    case ExprKind::Column:
        return column(e, scope);
    case ExprKind::Star:
        return QStringLiteral("*");
    case ExprKind::Function:
        return function(e, scope);
    case ExprKind::Unary: {
        const QString operand = expr(*e.args[0], scope);
        // "- -1" must not become a comment.
        if (operand.startsWith(u'-') || operand.startsWith(u'+'))
            return e.op + u' ' + operand;
        return e.op + operand;
    }
    case ExprKind::Binary: {
        if (e.op == u"||") {
            // A chain such as a || b || c is gathered into one list of three parts, so that the
            // dialect sees the whole chain in one call.
            QStringList parts;
            concatenated(e, scope, parts);
            return m_dialect.concat(parts);
        }
        // Number arithmetic is first offered to the dialect as one postfix program for the whole
        // tree. An empty answer means that it does not take it, and the operators are then written
        // one by one below.
        if (isNumberArithmetic(e, scope)) {
            QString program;
            QStringList operands;
            arithmeticProgram(e, scope, program, operands);
            const QString decimal = m_dialect.decimalArithmetic(program, operands);
            if (!decimal.isEmpty())
                return decimal;
        }
        if (e.op == u"/")
            return m_dialect.divide(expr(*e.args[0], scope), expr(*e.args[1], scope));
        if (isComparison(e.op)) {
            // Two literals compare blank-padded, as Oracle's CHAR values do.
            if (e.args[0]->kind == ExprKind::String && e.args[1]->kind == ExprKind::String)
                return m_dialect.stringLiteral(blankTrimmed(e.args[0]->op)) + u' ' + e.op + u' '
                    + m_dialect.stringLiteral(blankTrimmed(e.args[1]->op));
            // Each side is converted by the class of the other. In hired > '01-JAN-20' with a date
            // column hired, the literal goes through implicitDate and the column is written as it
            // is.
            const ColumnClass left = expressionClass(*e.args[0], scope);
            const ColumnClass right = expressionClass(*e.args[1], scope);
            return compared(*e.args[0], right, scope) + u' ' + e.op + u' ' + compared(*e.args[1], left, scope);
        }
        if (e.op == u"+" || e.op == u"-" || e.op == u"*") {
            // Reached when a date takes part or when the dialect declined the program above. The
            // classes of both operands and of the result go along, so that the dialect can tell
            // day arithmetic from plain numbers.
            return m_dialect.arithmetic(arithmeticOperand(*e.args[0], scope), expressionClass(*e.args[0], scope), e.op,
                                        arithmeticOperand(*e.args[1], scope), expressionClass(*e.args[1], scope),
                                        expressionClass(e, scope));
        }
        // What is left, such as AND and OR, is written with its operator unchanged.
        return expr(*e.args[0], scope) + u' ' + e.op + u' ' + expr(*e.args[1], scope);
    }
    case ExprKind::Not:
        return QStringLiteral("NOT ") + expr(*e.args[0], scope);
    case ExprKind::IsNull:
        return expr(*e.args[0], scope) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    case ExprKind::Between: {
        // Both bounds are converted by the class of the tested value, so text bounds on a date
        // column become dates.
        const ColumnClass c = expressionClass(*e.args[0], scope);
        return expr(*e.args[0], scope) + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
            + compared(*e.args[1], c, scope) + QStringLiteral(" AND ") + compared(*e.args[2], c, scope);
    }
    case ExprKind::InList: {
        // args[0] is the tested value and the rest is the list. The list is converted by the class
        // of the tested value, and the tested value by the class of the first list element.
        const ColumnClass c = expressionClass(*e.args[0], scope);
        QStringList list;
        for (std::size_t i = 1; i < e.args.size(); ++i)
            list.append(compared(*e.args[i], c, scope));
        // Text among numbers is a number ('1' IN (1, 2)).
        const ColumnClass listClass = expressionClass(*e.args[1], scope);
        return compared(*e.args[0], listClass, scope) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
            + list.join(QStringLiteral(", ")) + u')';
    }
    case ExprKind::InQuery:
        return expr(*e.args[0], scope) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
            + query(*e.query, &scope) + u')';
    case ExprKind::Like: {
        // op includes the two quotes, so this branch is for patterns of more than 50000 characters
        // between them. An empty answer from longLike falls back to the ordinary LIKE below.
        if (e.args[1]->kind == ExprKind::String && e.args[1]->op.size() > 50002) {
            const QString text = m_dialect.longLike(expr(*e.args[0], scope), expr(*e.args[1], scope),
                                                    e.args.size() > 2 ? expr(*e.args[2], scope) : QString());
            if (!text.isEmpty())
                return e.negated ? QStringLiteral("NOT ") + text : text;
        }
        QString text = expr(*e.args[0], scope) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
            + expr(*e.args[1], scope);
        if (e.args.size() > 2)
            text += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope);
        return text;
    }
    case ExprKind::Exists:
        return QStringLiteral("EXISTS (") + query(*e.query, &scope) + u')';
    case ExprKind::Subquery:
        return u'(' + query(*e.query, &scope) + u')';
    case ExprKind::Case: {
        QString text = QStringLiteral("CASE");
        std::size_t i = 0;
        if (e.hasOperand)
            text += u' ' + expr(*e.args[i++], scope);
        // With ELSE present the last argument is not part of a WHEN pair. For WHEN a THEN b ELSE c
        // there are three arguments, whenEnd is 2, and the loop runs once.
        const std::size_t whenEnd = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < whenEnd; i += 2)
            text += QStringLiteral(" WHEN ") + expr(*e.args[i], scope) + QStringLiteral(" THEN ")
                + expr(*e.args[i + 1], scope);
        if (e.hasElse)
            text += QStringLiteral(" ELSE ") + expr(*e.args.back(), scope);
        return text + QStringLiteral(" END");
    }
    case ExprKind::Paren: {
        // One element is a grouped expression, several are a row value such as (a, b).
        QStringList list;
        for (const ExprPtr& arg : e.args)
            list.append(expr(*arg, scope));
        return u'(' + list.join(QStringLiteral(", ")) + u')';
    }
    }
    fail("ORA-00936: missing expression");
}

void Translator::concatenated(const Expr& e, const Scope& scope, QStringList& parts)
{
    // Goes down both sides of || and appends the leaves from left to right. Parentheses end the
    // descent: (a || b) is passed on as one part.
    if (e.kind == ExprKind::Binary && e.op == u"||") {
        concatenated(*e.args[0], scope, parts);
        concatenated(*e.args[1], scope, parts);
    } else if (expressionClass(e, scope) == ColumnClass::Date) {
        parts.append(m_dialect.dateText(expr(e, scope)));
    } else if (expressionClass(e, scope) == ColumnClass::Number
               && !m_dialect.numberText(QString()).isEmpty()) {
        parts.append(m_dialect.numberText(expr(e, scope)));
    } else {
        parts.append(expr(e, scope));
    }
}

// Text in arithmetic goes through Oracle's implicit TO_NUMBER ("SYSDATE +
// 'x'" is ORA-01722), where SQLite would take it as zero.
QString Translator::arithmeticOperand(const Expr& value, const Scope& scope)
{
    const QString text = expr(value, scope);
    const ColumnClass c = expressionClass(value, scope);
    // A parameter is converted even when its class is unknown, because its value may turn out to
    // be text. Only one known to be a date is left as it is, so that day arithmetic still works.
    if ((value.kind == ExprKind::Parameter && c != ColumnClass::Date) || c == ColumnClass::Text)
        return m_dialect.implicitNumber(text);
    return text;
}

// "+", "-", "*" and "/" over numbers: no date among the operands or the result.
bool Translator::isNumberArithmetic(const Expr& e, const Scope& scope)
{
    if (e.kind != ExprKind::Binary
        || (e.op != u"+" && e.op != u"-" && e.op != u"*" && e.op != u"/"))
        return false;
    // Oracle has no * or / on dates, so these two are number arithmetic whatever the operands are.
    // The classes matter for + and - only.
    if (e.op == u"*" || e.op == u"/")
        return true;
    return expressionClass(*e.args[0], scope) != ColumnClass::Date
        && expressionClass(*e.args[1], scope) != ColumnClass::Date && expressionClass(e, scope) != ColumnClass::Date;
}

// The postfix program of an arithmetic expression over numbers: operators,
// negations, parentheses and literals of the whole tree go into the program
// (literals exactly as written), anything else becomes an operand "$n".
void Translator::arithmeticProgram(const Expr& e, const Scope& scope, QString& program, QStringList& operands)
{
    auto append = [&program](const QString& token) {
        if (!program.isEmpty())
            program += u' ';
        program += token;
    };
    if (isNumberArithmetic(e, scope)) {
        // Both operands go before the operator: a + 2 * -3 gives "$1 #2 #3 ~ * +", where # marks a
        // literal, $1 is the first entry of operands and ~ negates.
        arithmeticProgram(*e.args[0], scope, program, operands);
        arithmeticProgram(*e.args[1], scope, program, operands);
        append(e.op);
        return;
    }
    if (e.kind == ExprKind::Unary || (e.kind == ExprKind::Paren && e.args.size() == 1)) {
        arithmeticProgram(*e.args[0], scope, program, operands);
        // Only a unary minus leaves a mark. A unary plus and parentheses vanish, since postfix
        // order already fixes the grouping.
        if (e.op == u"-")
            append(QStringLiteral("~"));
        return;
    }
    if (e.kind == ExprKind::Number) {
        if (!std::isfinite(e.op.toDouble()))
            fail("ORA-01426: numeric overflow");
        append(u'#' + e.op);
        return;
    }
    // Columns, calls, subqueries and date arithmetic end here. In (d1 - d2) * 24 with two date
    // columns the difference is not number arithmetic, so it becomes operand 1 and the program is
    // "$1 #24 *".
    operands.append(arithmeticOperand(e, scope));
    // Numbered after the append, so $1 refers to operands[0].
    append(u'$' + QString::number(operands.size()));
}

// Writes value for a comparison with something of class other. Text of any form is converted
// against a number, but against a date only literals and parameters are; a text column compared
// with a date stays as it is.
QString Translator::compared(const Expr& value, ColumnClass other, const Scope& scope)
{
    const QString text = expr(value, scope);
    // Oracle compares text with a number as numbers.
    if (other == ColumnClass::Number && expressionClass(value, scope) == ColumnClass::Text)
        return m_dialect.implicitNumber(text);
    if (value.kind != ExprKind::String && value.kind != ExprKind::Parameter)
        return text;
    if (other == ColumnClass::Date)
        return m_dialect.implicitDate(text);
    if (other == ColumnClass::Number)
        return m_dialect.implicitNumber(text);
    return text;
}

// Writes a value for a column of class target in INSERT or UPDATE. Unlike compared, it converts
// any expression and not just literals and parameters, since the value is kept in the column. NULL
// and number literals need no conversion.
QString Translator::stored(const Expr& value, ColumnClass target, const Scope& scope)
{
    const QString text = expr(value, scope);
    if (value.kind == ExprKind::Null || value.kind == ExprKind::Number)
        return text;
    if (target == ColumnClass::Date)
        return m_dialect.implicitDate(text);
    if (target == ColumnClass::Number)
        return m_dialect.implicitNumber(text);
    return text;
}

QString Translator::column(const Expr& e, const Scope& scope)
{
    // Markers pass only while outerJoinFrom has set the flag, so a (+) in a select list, an ORDER
    // BY or a subquery ends here.
    if (e.outerJoin && !m_markersAllowed)
        fail("ORA-30563: outer join operator (+) is not allowed here");
    const std::vector<Ident>& parts = e.name;
    auto columnName = [this](const Ident& name) {
        return name.is("ROWID") ? m_dialect.rowid() : sqlName(name);
    };
    if (parts.size() == 1) {
        const Ident& name = parts.front();
        // These names are tested before any table is considered, so an unquoted SYSDATE or USER is
        // read as the built-in value.
        if (name.is("SYSDATE"))
            return m_dialect.sysdate();
        if (name.is("USER"))
            return m_dialect.user();
        if (isUnsupportedPseudoColumn(name))
            fail("ORA-03001: unimplemented feature");
        return columnName(name);
    }
    if (parts.size() == 2) {
        // A table in scope is tried before a routine, as isRoutineReference does. Only a name with
        // no such table can be a routine called without parentheses.
        if (const ScopeItem* item = findQualifier(parts[0], scope))
            return item->ref.isEmpty() ? columnName(parts[1]) : item->ref + u'.' + columnName(parts[1]);
        if (m_schema.isRoutine(dottedName(parts)))
            return routineCall(dottedName(parts), {}, scope);
        if (parts[1].is("NEXTVAL") || parts[1].is("CURRVAL"))
            fail("ORA-03001: unimplemented feature");
        // An unknown qualifier is written as it stands, which leaves the error to the engine.
        return sqlName(parts[0]) + u'.' + columnName(parts[1]);
    }
    // With three or more parts the routine is tried first. Three parts may otherwise be
    // schema.table.column; what is left is an invalid identifier.
    if (m_schema.isRoutine(dottedName(parts)))
        return routineCall(dottedName(parts), {}, scope);
    if (parts.size() == 3) {
        if (const ScopeItem* item = findTable(parts[0], parts[1], scope))
            return item->ref + u'.' + columnName(parts[2]);
        if (m_schema.isSchema(parts[0].text))
            return m_dialect.rowsOf(parts[0].text, parts[1].text) + u'.' + columnName(parts[2]);
    }
    fail(invalidIdentifier(parts));
}

QString Translator::routineCall(const QString& name, const std::vector<ExprPtr>& args, const Scope& scope)
{
    QStringList arguments;
    for (const ExprPtr& arg : args)
        arguments.append(expr(*arg, scope));
    return m_dialect.routineCall(name, arguments);
}

QString Translator::function(const Expr& e, const Scope& scope)
{
    const std::vector<Ident>& parts = e.name;
    // A dotted name can only be a routine known to the schema; built-in functions have a single
    // name.
    if (parts.size() > 1) {
        const QString name = dottedName(parts);
        if (!m_schema.isRoutine(name))
            fail(invalidIdentifier(parts));
        return routineCall(name, e.args, scope);
    }
    const Ident& name = parts.front();
    const std::size_t argc = e.args.size();
    // Checks the argument count before arguments are read by index. Every branch below that uses a
    // fixed index must call it first.
    auto arity = [&](std::size_t least, std::size_t most) {
        if (argc < least)
            fail("ORA-00938: not enough arguments for function");
        if (argc > most)
            fail("ORA-00939: too many arguments for function");
    };
    if (!name.quoted && (name.text == u"NVL" || name.text == u"NVL2" || name.text == u"DECODE")) {
        if (e.over || e.distinct)
            fail("ORA-00933: SQL command not properly ended");
        if (name.text == u"NVL") {
            arity(2, 2);
            // NVL within NVL is one COALESCE: nested calls would soon
            // exhaust SQLite's parser.
            auto isNvl = [](const Expr& x) {
                return x.kind == ExprKind::Function && x.name.size() == 1 && !x.name.front().quoted
                    && x.name.front().text == u"NVL" && x.args.size() == 2 && !x.over && !x.distinct;
            };
            if (!isNvl(*e.args[0]) && !isNvl(*e.args[1]))
                return m_dialect.nvl(expr(*e.args[0], scope), expr(*e.args[1], scope));
            QStringList values;
            // A stack instead of recursion. The second argument is pushed first so that the first
            // one is taken next and the order is kept: NVL(NVL(a, b), c) gives coalesce(a, b, c).
            std::vector<const Expr*> pending{&e};
            while (!pending.empty()) {
                const Expr* x = pending.back();
                pending.pop_back();
                if (isNvl(*x)) {
                    pending.push_back(x->args[1].get());
                    pending.push_back(x->args[0].get());
                } else {
                    values.append(expr(*x, scope));
                }
            }
            return QStringLiteral("coalesce(") + values.join(QStringLiteral(", ")) + u')';
        }
        if (name.text == u"NVL2") {
            arity(3, 3);
            // Each argument gets its own parentheses, so that operators inside it cannot bind with
            // the surrounding CASE text.
            return QStringLiteral("CASE WHEN (") + expr(*e.args[0], scope) + QStringLiteral(") IS NOT NULL THEN (")
                + expr(*e.args[1], scope) + QStringLiteral(") ELSE (") + expr(*e.args[2], scope)
                + QStringLiteral(") END");
        }
        // DECODE: a null matches a null, and no default gives null.
        arity(3, 255);
        // Each search converts as a comparison would (DECODE(1, '1', ...) matches).
        const ColumnClass subjectClass = expressionClass(*e.args[0], scope);
        QString text = QStringLiteral("CASE");
        std::size_t i = 1;
        for (; i + 1 < argc; i += 2)
            text += QStringLiteral(" WHEN ")
                + m_dialect.nullMatches(compared(*e.args[0], expressionClass(*e.args[i], scope), scope),
                                        compared(*e.args[i], subjectClass, scope))
                + QStringLiteral(" THEN (") + expr(*e.args[i + 1], scope) + u')';
        // After the pairs, one argument left over is the default. DECODE(x, 1, 'a', 'b') has argc
        // 4: the loop handles i = 1 and stops at 3, so args[3] becomes ELSE. With argc 3 nothing
        // is left and no ELSE is written.
        if (i < argc)
            text += QStringLiteral(" ELSE (") + expr(*e.args[i], scope) + u')';
        return text + QStringLiteral(" END");
    }

    // A name outside the known list stops here with Oracle's error and does not reach the engine,
    // which might have a function of that name with another meaning.
    if (!isOracleFunction(name.text))
        fail(invalidIdentifier(parts));

    // TO_CHAR without a format uses the same text forms as concatenation, so TO_CHAR(d) and '' ||
    // d agree for dates and numbers.
    if (!name.quoted && name.text == u"TO_CHAR" && argc == 1 && !e.over
        && expressionClass(*e.args[0], scope) == ColumnClass::Date)
        return m_dialect.dateText(expr(*e.args[0], scope));
    if (!name.quoted && name.text == u"TO_CHAR" && argc == 1 && !e.over
        && expressionClass(*e.args[0], scope) == ColumnClass::Number && !m_dialect.numberText(QString()).isEmpty())
        return m_dialect.numberText(expr(*e.args[0], scope));

    QStringList args;
    for (const ExprPtr& arg : e.args)
        args.append(expr(*arg, scope));
    if (!name.quoted && name.text == u"AVG" && args.size() == 1)
        args[0] = m_dialect.averaged(args[0]);
    // oracleCall receives only the name and the arguments, so calls with DISTINCT or OVER must not
    // go this way or they would lose that part. An empty answer means that the dialect has no
    // special form.
    if (!name.quoted && !e.over && !e.distinct) {
        const QString call = m_dialect.oracleCall(name.text, args);
        if (!call.isEmpty())
            return call;
    }
    QString text = m_dialect.functionName(name.text) + u'(' + (e.distinct ? QStringLiteral("DISTINCT ") : QString())
        + args.join(QStringLiteral(", ")) + u')';
    if (e.over) {
        // The parts are added in the order the grammar needs: PARTITION BY, ORDER BY, frame. With
        // none of them the result is OVER (), the whole result set.
        QStringList window;
        if (!e.over->partitionBy.empty()) {
            QStringList partitions;
            for (const ExprPtr& p : e.over->partitionBy)
                partitions.append(expr(*p, scope));
            window.append(QStringLiteral("PARTITION BY ") + partitions.join(QStringLiteral(", ")));
        }
        if (!e.over->orderBy.empty())
            window.append(QStringLiteral("ORDER BY ") + orderItems(e.over->orderBy, scope, true));
        if (!e.over->frame.isEmpty())
            window.append(e.over->frame);
        text += QStringLiteral(" OVER (") + window.join(u' ') + u')';
    }
    return text;
}

// ---------------------------------------------------------------- statements

QString Translator::insert(const Insert& insert)
{
    // VALUES has no table whose columns could be named, so its expressions are written against an
    // empty scope.
    const Scope none;
    QString text = QStringLiteral("INSERT INTO ") + rowsTableName(insert.table);
    if (!insert.columns.empty())
        text += QStringLiteral(" (") + sqlNames(insert.columns) + u')';
    if (insert.query)
        return text + u' ' + query(*insert.query, nullptr);
    // The count is checked only against a written column list. It also keeps the index into
    // insert.columns below within its range.
    if (!insert.columns.empty() && insert.values.size() > insert.columns.size())
        fail("ORA-00913: too many values");
    if (!insert.columns.empty() && insert.values.size() < insert.columns.size())
        fail("ORA-00947: not enough values");
    const QString key = tableKey(insert.table);
    QStringList values;
    for (std::size_t i = 0; i < insert.values.size(); ++i) {
        // Without a column list it is not known which column a value goes to, so the class is
        // Unknown and the value gets no conversion.
        const ColumnClass target = insert.columns.empty() ? ColumnClass::Unknown
                                                          : m_schema.columnClass(key, insert.columns[i].text);
        values.append(stored(*insert.values[i], target, none));
    }
    return text + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

QString Translator::update(const Update& update)
{
    // A table reference made up for the target lets scopeItem treat it like a FROM entry. WHERE,
    // the assigned values and their subqueries can then name it by alias or by table name.
    TableRef ref;
    ref.name = update.table;
    ref.alias = update.alias;
    Scope scope;
    scope.items.push_back(scopeItem(ref));
    const QString key = tableKey(update.table);

    QString text = QStringLiteral("UPDATE ") + rowsTableName(update.table);
    if (update.alias)
        text += QStringLiteral(" AS ") + sqlName(*update.alias);
    QStringList assignments;
    for (const Assignment& assignment : update.assignments) {
        // One column takes one value, converted to the class of the column. Several columns take a
        // row from a subquery, which is written without conversion.
        if (assignment.columns.size() == 1) {
            const Ident& column = assignment.columns.front();
            assignments.append(sqlName(column) + QStringLiteral(" = ")
                               + stored(*assignment.value, m_schema.columnClass(key, column.text), scope));
        } else {
            assignments.append(u'(' + sqlNames(assignment.columns) + QStringLiteral(") = ")
                               + expr(*assignment.value, scope));
        }
    }
    text += QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
    if (update.where)
        text += QStringLiteral(" WHERE ") + expr(*update.where, scope);
    return text;
}

// Also writes TRUNCATE, which statement hands over as a Delete.
QString Translator::del(const Delete& del)
{
    TableRef ref;
    ref.name = del.table;
    ref.alias = del.alias;
    Scope scope;
    scope.items.push_back(scopeItem(ref));
    QString text = QStringLiteral("DELETE FROM ") + rowsTableName(del.table);
    if (del.alias)
        text += QStringLiteral(" AS ") + sqlName(*del.alias);
    if (del.where)
        text += QStringLiteral(" WHERE ") + expr(*del.where, scope);
    return text;
}

QString Translator::constraint(const Constraint& c)
{
    const Scope none;
    QString text = c.name ? QStringLiteral("CONSTRAINT ") + sqlName(*c.name) + u' ' : QString();
    // Empty for a constraint written beside its column, so PRIMARY KEY and UNIQUE come out there
    // without a list.
    const QString columns = c.columns.empty() ? QString() : QStringLiteral(" (") + sqlNames(c.columns) + u')';
    switch (c.kind) {
    case Constraint::Kind::NotNull:
        return text + QStringLiteral("NOT NULL");
    case Constraint::Kind::Null:
        return text + QStringLiteral("NULL");
    case Constraint::Kind::PrimaryKey:
        return text + QStringLiteral("PRIMARY KEY") + columns;
    case Constraint::Kind::Unique:
        return text + QStringLiteral("UNIQUE") + columns;
    case Constraint::Kind::Check:
        return text + QStringLiteral("CHECK (") + expr(*c.check, none) + u')';
    case Constraint::Kind::ForeignKey:
        // With columns it is a table constraint and needs FOREIGN KEY (...); beside a column the
        // clause starts at REFERENCES.
        if (!c.columns.empty())
            text += QStringLiteral("FOREIGN KEY") + columns + u' ';
        text += QStringLiteral("REFERENCES ") + tableName(c.refTable);
        if (!c.refColumns.empty())
            text += QStringLiteral(" (") + sqlNames(c.refColumns) + u')';
        if (!c.onDelete.isEmpty())
            text += QStringLiteral(" ON DELETE ") + c.onDelete;
        return text;
    }
    return text;
}

QString Translator::createTable(const CreateTable& table)
{
    // Defaults and checks are written against an empty scope. Unqualified column names in a CHECK
    // pass through as they are.
    const Scope none;
    QStringList elements;
    for (const ColumnDef& column : table.columns) {
        QString text = sqlName(column.name) + u' ' + m_dialect.columnType(column.type);
        if (column.defaultValue) {
            const Expr& value = *column.defaultValue;
            const bool literal = value.kind == ExprKind::Null || value.kind == ExprKind::Number
                || value.kind == ExprKind::String;
            // SQLite takes anything but a literal only in parentheses.
            text += QStringLiteral(" DEFAULT ")
                + (literal ? expr(value, none) : u'(' + expr(value, none) + u')');
        }
        for (const Constraint& c : column.constraints)
            text += u' ' + constraint(c);
        elements.append(text);
    }
    for (const Constraint& c : table.constraints)
        elements.append(constraint(c));
    // The marker goes between the table name and the column list. statement may add a further step
    // for such a table.
    const QString marker = table.sessionPrivate ? u' ' + QLatin1String(kSessionPrivateMarker) : QString();
    return QStringLiteral("CREATE TABLE ") + tableName(table.name, true) + marker + QStringLiteral(" (")
        + elements.join(QStringLiteral(", ")) + u')';
}

QString Translator::createIndex(const CreateIndex& index)
{
    TableRef ref;
    ref.name = index.table;
    // The scope holds the indexed table, so that index expressions can find the classes of its
    // columns.
    Scope scope;
    scope.items.push_back(scopeItem(ref));
    return QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString())
        + QStringLiteral("INDEX ")
        + (index.name.size() == 2 && m_schema.isSchema(index.name[0].text)
               ? m_dialect.indexName(index.name[0].text, index.name[1].text)
               : tableName(index.name, true))
        + QStringLiteral(" ON ") + tableName(index.table)
        + QStringLiteral(" (") + orderItems(index.columns, scope, false) + u')';
}

void Translator::statement(const Statement& st, std::vector<TranslatedStep>& steps)
{
    // Appends one SQL step. Callers that add details, such as the result classes of a query, do so
    // through steps.back() right after the call.
    auto sql = [&](QString text, bool rows = false) {
        TranslatedStep step;
        step.kind = TranslatedStep::Kind::Sql;
        step.sql = std::move(text);
        step.returnsRows = rows;
        steps.push_back(std::move(step));
    };
    switch (st.kind) {
    case Statement::Kind::Query: {
        std::vector<SortKey> order;
        // The order is handed to the reader only if the dialect asks for it and every sort item
        // maps to a result column. Otherwise the engine's ORDER BY is the only order.
        const bool readerOrders = m_dialect.leavesOrderToReader() && resultOrder(*st.query, order);
        sql(query(*st.query, nullptr), true);
        resultClasses(*st.query, steps.back().resultClasses);
        if (readerOrders) {
            // The query is written a second time without its ORDER BY. step.sql keeps the ordered
            // text, so both forms are available with the same rows.
            steps.back().unorderedSql = query(*st.query, nullptr, false);
            steps.back().rowOrder = std::move(order);
        }
        return;
    }
    case Statement::Kind::Insert:
        sql(insert(*st.insert));
        return;
    case Statement::Kind::Update:
        sql(update(*st.update));
        return;
    case Statement::Kind::Delete:
    case Statement::Kind::Truncate:
        sql(del(*st.del));
        return;
    case Statement::Kind::CreateTable:
        sql(createTable(*st.createTable));
        if (st.createTable->sessionPrivate) {
            // The dialect may need a statement of its own to record that the table is private to
            // the session. It follows the CREATE, because it refers to the new table.
            const QString mark = m_dialect.sessionPrivateMark(tableName(st.createTable->name, true));
            if (!mark.isEmpty())
                sql(mark);
        }
        return;
    case Statement::Kind::CreateView: {
        const CreateView& view = *st.createView;
        const QString name = tableName(view.name, true);
        // OR REPLACE becomes two steps, the drop before the create. IF EXISTS covers the case that
        // the view is new.
        if (view.orReplace)
            sql(QStringLiteral("DROP VIEW IF EXISTS ") + name);
        QString text = QStringLiteral("CREATE VIEW ") + name;
        if (!view.columns.empty())
            text += QStringLiteral(" (") + sqlNames(view.columns) + u')';
        sql(text + QStringLiteral(" AS ") + query(*view.query, nullptr));
        return;
    }
    case Statement::Kind::CreateIndex:
        sql(createIndex(*st.createIndex));
        return;
    case Statement::Kind::Drop:
        sql(QStringLiteral("DROP ") + st.drop->what + u' ' + tableName(st.drop->name));
        return;
    case Statement::Kind::Commit:
    case Statement::Kind::Rollback: {
        TranslatedStep step;
        step.kind = st.kind == Statement::Kind::Commit ? TranslatedStep::Kind::Commit : TranslatedStep::Kind::Rollback;
        steps.push_back(step);
        return;
    }
    case Statement::Kind::SetRole: {
        TranslatedStep step;
        step.kind = TranslatedStep::Kind::SetRole;
        step.role = st.setRole->role;
        step.password = st.setRole->password;
        steps.push_back(step);
        return;
    }
    case Statement::Kind::Call: {
        const QString name = dottedName(st.call->name);
        // Checked before a step is made, so a call of an unknown routine fails in translation and
        // not when the steps are run.
        if (!m_schema.isRoutine(name))
            fail(QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name));
        TranslatedStep step;
        step.kind = TranslatedStep::Kind::Call;
        step.routine = name;
        // The arguments have no table around them, so they see literals, parameters, built-in
        // values and routines but no columns.
        const Scope none;
        for (const ExprPtr& arg : st.call->arguments)
            step.arguments.append(expr(*arg, none));
        steps.push_back(step);
        return;
    }
    case Statement::Kind::Block: {
        // Remembers how many steps there were, to see whether the block added any. BEGIN NULL;
        // END; adds none and gets a NoOp, so a block always yields at least one step.
        const std::size_t first = steps.size();
        for (const Statement& inner : st.block)
            statement(inner, steps);
        if (steps.size() == first) {
            TranslatedStep step;
            step.kind = TranslatedStep::Kind::NoOp;
            steps.push_back(step);
        }
        return;
    }
    // Adds no step; the enclosing block supplies the NoOp if nothing else does.
    case Statement::Kind::Null:
        return;
    }
}

} // namespace

// Class of a bound value. An empty string counts as Unknown, like null, because Oracle treats the
// two alike.
ColumnClass classOfValue(const Variant& v)
{
    if (v.isDateTime())
        return ColumnClass::Date;
    if (v.isNumeric() || v.kind() == VariantKind::Boolean)
        return ColumnClass::Number;
    if (v.isString() && !v.toString().isEmpty())
        return ColumnClass::Text;
    return ColumnClass::Unknown;
}

QHash<QString, ColumnClass> bindClasses(const ParamValues& params)
{
    // Keys are upper-cased to match the names in Parser::parameters(). If two names differ only in
    // case, the later one wins.
    QHash<QString, ColumnClass> classes;
    for (const ParamValue& p : params)
        classes.insert(p.name.toUpper(), classOfValue(p.value));
    return classes;
}

// Builds a text from the names and classes of the binds, not from their values. Binds with the
// same names, order and classes give the same text; a parameter that changes from number to text
// gives another one, as its translation may differ too.
QString bindSignature(const ParamValues& params)
{
    QString out = QChar(u'\u0001');
    for (const ParamValue& p : params)
        out += p.name.toUpper() + u'=' + QString::number(int(classOfValue(p.value))) + u';';
    return out;
}

Translation translateOracle(QStringView oracleSql, const SchemaLookup& schema, const TargetDialect& dialect)
{
    // The parser works on a view of oracleSql, so the text must stay alive while it runs.
    Parser parser(oracleSql);
    const Statement statement = parser.parse();
    Translation translation;
    // Must be filled before the Translator is made, since that keeps a reference to this list and
    // reads parameter names from it. The temporary Translator ends with the statement, so the
    // reference does not outlive the list.
    translation.parameters = parser.parameters();
    Translator(schema, dialect, translation.parameters).statement(statement, translation.steps);
    return translation;
}

} // namespace tavro::db::oracle
