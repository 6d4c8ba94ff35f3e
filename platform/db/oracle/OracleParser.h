#pragma once

#include "platform/db/oracle/OracleAst.h"
#include "platform/types/SqlLexer.h"

#include <QHash>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tavro::db::oracle {

// Recursive-descent parser of one Oracle statement or anonymous block.
// Throws DatabaseError with the server's wording on what it cannot read.
class Parser {
public:
    explicit Parser(QStringView sql);

    Statement parse();
    // Distinct upper-cased parameter names; parameter n of the tree is parameters()[n - 1].
    const QStringList& parameters() const { return m_parameters; }

private:
    // Cursor.
    const Token& peek(int ahead = 0) const;
    QStringView text(const Token& token) const { return token.text(m_sql); }
    bool isKeyword(const char* keyword, int ahead = 0) const;
    bool isKind(TokenKind kind, int ahead = 0) const { return peek(ahead).kind == kind; }
    bool isOperator(const char* op, int ahead = 0) const;
    bool accept(const char* keyword);
    bool acceptKind(TokenKind kind);
    void expect(const char* keyword, const char* error);
    void expectKind(TokenKind kind, const char* error);
    void advance() { ++m_pos; }
    [[noreturn]] void fail(const char* error) const;
    [[noreturn]] void failHere(const char* error) const; // end of text turns into "unexpected end"

    // Names.
    bool atName(int ahead = 0) const;
    bool atAlias(bool forTable, int ahead = 0) const;
    Ident parseIdent();
    std::vector<Ident> parseDottedName();
    std::vector<Ident> parseIdentList(); // ( a, b, ... )
    std::optional<Ident> parseAlias(bool forTable);

    // Statements.
    Statement parseOne(bool inBlock);
    Statement parseBlock();
    std::unique_ptr<Insert> parseInsert();
    std::unique_ptr<Update> parseUpdate();
    std::unique_ptr<Delete> parseDelete();
    Statement parseCreate();
    Statement parseDrop();
    Statement parseSetRole();
    std::unique_ptr<Call> parseCallTarget();
    QString parseDataType();
    Constraint parseConstraintBody(std::optional<Ident> name, bool inlineConstraint);

    // Queries.
    QueryPtr parseQuery();
    QueryTerm parseQueryTerm();
    std::unique_ptr<Select> parseSelect();
    FromEntry parseFromEntry();
    TableRef parseTableRef();
    std::vector<OrderItem> parseOrderItems(bool allowNulls);

    // Expressions, loosest binding first.
    ExprPtr parseCondition();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parsePredicate();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseNameExpression();
    ExprPtr parseCase();
    std::unique_ptr<Window> parseWindow();
    QString parseFrameBound();
    bool atQueryStart(int ahead = 0) const;

    QString writtenText(std::size_t from, std::size_t to) const;

    // Entered once per nested expression; refuses a statement nested deeper
    // than the parser and the translator can recurse into safely.
    class Nesting {
    public:
        explicit Nesting(Parser& parser);
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    QStringView m_sql;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    int m_nesting = 0;
    QStringList m_parameters;
    QHash<QString, int> m_parameterIndex;
};

bool isOracleReservedWord(QStringView upperWord);

} // namespace tavro::db::oracle
