#pragma once

// Syntax tree of the Oracle subset the embedded engine accepts. Built by
// OracleParser, turned into SQLite text by the translator. Internal to the
// database library.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavro::db::oracle {

// One part of a name: upper-cased when written unquoted, exact when quoted.
struct Ident {
    QString text;
    bool quoted = false;
    bool is(const char* keyword) const { return !quoted && text == QLatin1String(keyword); }
};

QString dottedName(const std::vector<Ident>& parts);

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    bool explicitDirection = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

struct Window {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // already in SQLite form ("ROWS BETWEEN ... AND ..."), empty when none
};

enum class ExprKind {
    Null,        // NULL, and the empty text ''
    String,      // text: the literal as written, quotes included
    Number,      // text: as written
    Parameter,   // param: 1-based position
    Column,      // name: parts; outerJoin when followed by (+)
    Star,        // name: qualifier parts, empty for a bare *
    Function,    // name: parts; args; hasParens; distinct; over
    Unary,       // op: "-" or "+"; args[0]
    Binary,      // op: "+", "-", "*", "/", "||", "=", "<>", "<", "<=", ">", ">=", "AND", "OR"; args[0..1]
    Not,         // args[0]
    IsNull,      // args[0]; negated
    Between,     // args: value, low, high; negated
    InList,      // args: value, items...; negated
    InQuery,     // args[0]: value; query; negated
    Like,        // args: value, pattern[, escape]; negated
    Exists,      // query
    Subquery,    // query
    Case,        // args: [operand], when, then, ..., [else]; hasOperand, hasElse
    Paren,       // args: one expression, or several for a row value
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    QString op;                 // operator or literal text
    std::vector<Ident> name;
    std::vector<ExprPtr> args;
    QueryPtr query;
    std::unique_ptr<Window> over;
    int param = 0;
    int depth = 1;              // levels of operators below and including this one
    bool outerJoin = false;
    bool negated = false;
    bool distinct = false;
    bool hasParens = false;
    bool hasOperand = false;
    bool hasElse = false;
};

struct SelectItem {
    ExprPtr expr;                 // Star for * and x.*
    std::optional<Ident> alias;
    QString writtenText;          // upper-cased outside literals, without blanks
};

struct TableRef {
    std::vector<Ident> name;      // a table or view; empty for a derived table
    QueryPtr derived;
    std::optional<Ident> alias;
};

struct Join {
    QString type;                 // "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"; "NATURAL " in front when written
    TableRef table;
    ExprPtr on;
    std::vector<Ident> usingColumns;
};

struct FromEntry {
    TableRef table;
    std::vector<Join> joins;      // ANSI joins written after the table
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromEntry> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct QueryTerm {
    std::unique_ptr<Select> select; // or
    QueryPtr nested;                // a parenthesised query
};

struct CommonTable {
    Ident name;
    std::vector<Ident> columns;
    QueryPtr query;
};

struct Query {
    std::vector<CommonTable> with;
    std::vector<QueryTerm> terms;
    QStringList setOperators;       // between terms, in SQLite form: "UNION", "UNION ALL", "INTERSECT", "EXCEPT"
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    std::vector<Ident> columns;     // one, or several for (a, b) = (subquery)
    ExprPtr value;
};

struct Insert {
    std::vector<Ident> table;
    std::vector<Ident> columns;
    std::vector<ExprPtr> values;    // or
    QueryPtr query;
};

struct Update {
    std::vector<Ident> table;
    std::optional<Ident> alias;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct Delete {
    std::vector<Ident> table;
    std::optional<Ident> alias;
    ExprPtr where;
};

struct Constraint {
    enum class Kind { NotNull, Null, PrimaryKey, Unique, ForeignKey, Check } kind = Kind::NotNull;
    std::optional<Ident> name;
    std::vector<Ident> columns;       // table constraints
    std::vector<Ident> refTable;
    std::vector<Ident> refColumns;
    QString onDelete;                 // "CASCADE", "SET NULL" or empty
    ExprPtr check;
};

struct ColumnDef {
    Ident name;
    QString type;                     // SQLite form of the declared type
    ExprPtr defaultValue;
    std::vector<Constraint> constraints;
};

struct CreateTable {
    std::vector<Ident> name;
    std::vector<ColumnDef> columns;
    std::vector<Constraint> constraints;
    bool sessionPrivate = false;      // GLOBAL TEMPORARY ... ON COMMIT PRESERVE ROWS
};

struct CreateView {
    std::vector<Ident> name;
    bool orReplace = false;
    std::vector<Ident> columns;
    QueryPtr query;
};

struct CreateIndex {
    std::vector<Ident> name;
    bool unique = false;
    std::vector<Ident> table;
    std::vector<OrderItem> columns;
};

struct Drop {
    QString what;                     // "TABLE", "VIEW", "INDEX"
    std::vector<Ident> name;
};

struct Call {
    std::vector<Ident> name;
    std::vector<ExprPtr> arguments;
};

struct SetRole {
    QString role;
    QString password;
};

struct Statement {
    enum class Kind {
        Query, Insert, Update, Delete, CreateTable, CreateView, CreateIndex, Drop, Truncate,
        Commit, Rollback, SetRole, Block, Call, Null
    } kind = Kind::Null;
    QueryPtr query;
    std::unique_ptr<Insert> insert;
    std::unique_ptr<Update> update;
    std::unique_ptr<Delete> del;       // also TRUNCATE
    std::unique_ptr<CreateTable> createTable;
    std::unique_ptr<CreateView> createView;
    std::unique_ptr<CreateIndex> createIndex;
    std::unique_ptr<Drop> drop;
    std::unique_ptr<Call> call;
    std::optional<SetRole> setRole;
    std::vector<Statement> block;      // statements of BEGIN ... END
};

} // namespace tavro::db::oracle
