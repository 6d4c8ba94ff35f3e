/*
 * Turns one Oracle SQL statement, or a BEGIN ... END block of them, into a tree by recursive
 * descent. The constructor splits the whole text into tokens and numbers its parameters; parse()
 * then walks the tokens once. The parse functions share the cursor m_pos: they consume the tokens
 * of their own construct and leave the rest to the caller, and they choose between alternatives by
 * peeking ahead, not by stepping back. Values are read from parseAdditive downwards, conditions
 * from parseCondition. Bad input and unsupported constructs end in a DatabaseError with Oracle's
 * message text, so no partial tree is returned.
 */
#include "platform/db/oracle/OracleParser.h"

#include "platform/types/Errors.h"

#include <QSet>

#include <algorithm>

namespace tavro::db::oracle {

// Joins the parts with dots: SCOTT and EMP give SCOTT.EMP. Quotes are not restored, so the single
// quoted name "a.b" and the two names a and b give the same text, and the parts cannot be
// recovered from the result.
QString dottedName(const std::vector<Ident>& parts)
{
    QString result;
    for (const Ident& part : parts) {
        if (!result.isEmpty())
            result += u'.';
        result += part.text;
    }
    return result;
}

// The lookup is exact, so the word must already be upper-case. The parser uses this set to know
// where a name stops: were UNION not in it, parseAlias would take UNION as the alias of t in "FROM
// t UNION SELECT ...".
bool isOracleReservedWord(QStringView upperWord)
{
    // Oracle's reserved words: none of them can name a column or be an alias
    // without quotes.
    static const QSet<QString> words = {
        QStringLiteral("ACCESS"), QStringLiteral("ADD"), QStringLiteral("ALL"), QStringLiteral("ALTER"),
        QStringLiteral("AND"), QStringLiteral("ANY"), QStringLiteral("AS"), QStringLiteral("ASC"),
        QStringLiteral("AUDIT"), QStringLiteral("BETWEEN"), QStringLiteral("BY"), QStringLiteral("CHAR"),
        QStringLiteral("CHECK"), QStringLiteral("CLUSTER"), QStringLiteral("COLUMN"), QStringLiteral("COMMENT"),
        QStringLiteral("COMPRESS"), QStringLiteral("CONNECT"), QStringLiteral("CREATE"), QStringLiteral("CURRENT"),
        QStringLiteral("DATE"), QStringLiteral("DECIMAL"), QStringLiteral("DEFAULT"), QStringLiteral("DELETE"),
        QStringLiteral("DESC"), QStringLiteral("DISTINCT"), QStringLiteral("DROP"), QStringLiteral("ELSE"),
        QStringLiteral("EXCLUSIVE"), QStringLiteral("EXISTS"), QStringLiteral("FILE"), QStringLiteral("FLOAT"),
        QStringLiteral("FOR"), QStringLiteral("FROM"), QStringLiteral("GRANT"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("IDENTIFIED"), QStringLiteral("IMMEDIATE"), QStringLiteral("IN"),
        QStringLiteral("INCREMENT"), QStringLiteral("INDEX"), QStringLiteral("INITIAL"), QStringLiteral("INSERT"),
        QStringLiteral("INTEGER"), QStringLiteral("INTERSECT"), QStringLiteral("INTO"), QStringLiteral("IS"),
        QStringLiteral("LEVEL"), QStringLiteral("LIKE"), QStringLiteral("LOCK"), QStringLiteral("LONG"),
        QStringLiteral("MAXEXTENTS"), QStringLiteral("MINUS"), QStringLiteral("MLSLABEL"), QStringLiteral("MODE"),
        QStringLiteral("MODIFY"), QStringLiteral("NOAUDIT"), QStringLiteral("NOCOMPRESS"), QStringLiteral("NOT"),
        QStringLiteral("NOWAIT"), QStringLiteral("NULL"), QStringLiteral("NUMBER"), QStringLiteral("OF"),
        QStringLiteral("OFFLINE"), QStringLiteral("ON"), QStringLiteral("ONLINE"), QStringLiteral("OPTION"),
        QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("PCTFREE"), QStringLiteral("PRIOR"),
        QStringLiteral("PRIVILEGES"), QStringLiteral("PUBLIC"), QStringLiteral("RAW"), QStringLiteral("RENAME"),
        QStringLiteral("RESOURCE"), QStringLiteral("REVOKE"), QStringLiteral("ROW"), QStringLiteral("ROWID"),
        QStringLiteral("ROWNUM"), QStringLiteral("ROWS"), QStringLiteral("SELECT"), QStringLiteral("SESSION"),
        QStringLiteral("SET"), QStringLiteral("SHARE"), QStringLiteral("SIZE"), QStringLiteral("SMALLINT"),
        QStringLiteral("START"), QStringLiteral("SUCCESSFUL"), QStringLiteral("SYNONYM"), QStringLiteral("SYSDATE"),
        QStringLiteral("TABLE"), QStringLiteral("THEN"), QStringLiteral("TO"), QStringLiteral("TRIGGER"),
        QStringLiteral("UID"), QStringLiteral("UNION"), QStringLiteral("UNIQUE"), QStringLiteral("UPDATE"),
        QStringLiteral("USER"), QStringLiteral("VALIDATE"), QStringLiteral("VALUES"), QStringLiteral("VARCHAR"),
        QStringLiteral("VARCHAR2"), QStringLiteral("VIEW"), QStringLiteral("WHENEVER"), QStringLiteral("WHERE"),
        QStringLiteral("WITH"),
    };
    return words.contains(upperWord.toString());
}

namespace {

// Reserved words that still stand for a value in an expression.
bool isValueWord(QStringView upper)
{
    // These words pass the reserved-word check in parsePrimary. NULL is handled before that check;
    // the others go on to parseNameExpression, so a bare ROWNUM becomes a Column node with the
    // one-part name ROWNUM.
    return upper == u"NULL" || upper == u"SYSDATE" || upper == u"USER" || upper == u"ROWID" || upper == u"ROWNUM"
        || upper == u"LEVEL" || upper == u"UID";
}

// Words that end a FROM item or a DML target instead of naming its alias.
bool isClauseWord(QStringView upper)
{
    // None of these words is reserved, so atAlias has to exclude them itself. Without that, "FROM
    // t LEFT JOIN u" would make LEFT the alias of t and read the rest as a plain JOIN.
    return upper == u"JOIN" || upper == u"INNER" || upper == u"LEFT" || upper == u"RIGHT" || upper == u"FULL"
        || upper == u"CROSS" || upper == u"NATURAL" || upper == u"OUTER" || upper == u"USING" || upper == u"PARTITION"
        || upper == u"SAMPLE" || upper == u"FETCH" || upper == u"OFFSET" || upper == u"RETURNING"
        || upper == u"RETURN" || upper == u"LOG";
}

// Expects the text with its surrounding quotes, at least two characters. The outer pair is removed
// first and doubled quotes are collapsed afterwards, so "a""b" becomes a"b.
QString unquote(QStringView quoted)
{
    QString inner = quoted.mid(1, quoted.size() - 2).toString();
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

ExprPtr makeExpr(ExprKind kind)
{
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    return expr;
}

// Deeper than any statement a person writes, and shallow enough for the
// recursion of the parser, the translator and the tree's destructor on a
// worker thread's stack.
constexpr int kMaxNesting = 200;

[[noreturn]] void failTooDeep()
{
    throw DatabaseError(QStringLiteral("ORA-03001: unimplemented feature"));
}

// Chains of one operator ("1+1+1+…") are built in a loop, not by recursion:
// their depth is counted on the tree.
ExprPtr makeBinary(const QString& op, ExprPtr left, ExprPtr right)
{
    // The new node is one deeper than its deeper operand, so a left-leaning chain grows by one
    // with each operator. Both operands are dereferenced here and must not be null. The limit is
    // tested before the node is built; on failure the operands are freed with their owning
    // pointers.
    const int depth = std::max(left->depth, right->depth) + 1;
    if (depth > kMaxNesting)
        failTooDeep();
    auto expr = makeExpr(ExprKind::Binary);
    expr->depth = depth;
    expr->op = op;
    expr->args.push_back(std::move(left));
    expr->args.push_back(std::move(right));
    return expr;
}

} // namespace

// Reads all tokens up front, so the parse functions can look ahead by any number of tokens and
// parameter numbers are known before the first expression is parsed.
Parser::Parser(QStringView sql)
    : m_sql(sql)
    , m_tokens(tokenizeSql(sql))
{
    // Parameters are numbered in the order they are written, whatever order
    // the translation later emits them in.
    for (const Token& token : m_tokens) {
        if (token.kind != TokenKind::Parameter)
            continue;
        // The first character is the parameter marker and is dropped; the rest is upper-cased, so
        // spelling differences in case do not make a new parameter.
        const QString name = text(token).mid(1).toString().toUpper();
        if (!m_parameterIndex.contains(name)) {
            m_parameters.append(name);
            // Taken after the append, so numbers start at 1. With the parameters b, a and B in
            // that order, b gets 1, a gets 2, and B finds the entry of b and adds nothing.
            // m_parameters[n - 1] is the name of number n.
            m_parameterIndex.insert(name, static_cast<int>(m_parameters.size()));
        }
    }
}

// ---------------------------------------------------------------- cursor

const Token& Parser::peek(int ahead) const
{
    // Looking past the end yields the last token instead of failing, so callers may peek ahead
    // without checking a bound. This needs a non-empty token list, since back() on an empty vector
    // is undefined.
    const std::size_t index = m_pos + static_cast<std::size_t>(ahead);
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
}

// Matches unquoted words in any letter case. A quoted "SELECT" has another token kind and is not
// taken for the keyword.
bool Parser::isKeyword(const char* keyword, int ahead) const
{
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Identifier
        && text(token).compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// Compares the whole token, so "<" does not match a "<=" token and the order in which callers test
// operators does not matter.
bool Parser::isOperator(const char* op, int ahead) const
{
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Operator && text(token) == QLatin1String(op);
}

// Consumes the keyword only on a match; on false the cursor has not moved. Optional words are
// therefore handled by calling this and ignoring the result.
bool Parser::accept(const char* keyword)
{
    if (!isKeyword(keyword))
        return false;
    advance();
    return true;
}

bool Parser::acceptKind(TokenKind kind)
{
    if (!isKind(kind))
        return false;
    advance();
    return true;
}

void Parser::expect(const char* keyword, const char* error)
{
    if (!accept(keyword))
        failHere(error);
}

void Parser::expectKind(TokenKind kind, const char* error)
{
    if (!acceptKind(kind))
        failHere(error);
}

// Throws in every case. Functions such as parseIdent, parseOne and parseCreate end with a failing
// call instead of a return and depend on it not coming back.
void Parser::fail(const char* error) const
{
    throw DatabaseError(QString::fromUtf8(error));
}

// Prefers "unexpected end" when the text has run out: "UPDATE t" gives ORA-00921, while "UPDATE t
// WHERE" gives the ORA-00971 passed in by the caller.
void Parser::failHere(const char* error) const
{
    if (isKind(TokenKind::End))
        fail("ORA-00921: unexpected end of SQL command");
    fail(error);
}

// ---------------------------------------------------------------- names

bool Parser::atName(int ahead) const
{
    const Token& token = peek(ahead);
    if (token.kind == TokenKind::QuotedIdentifier)
        return true;
    // A reserved word counts as a name only when quoted, which the branch above has already
    // accepted. The upper-casing is needed because the reserved set holds upper-case words.
    return token.kind == TokenKind::Identifier && !isOracleReservedWord(text(token).toString().toUpper());
}

bool Parser::atAlias(bool forTable, int ahead) const
{
    const Token& token = peek(ahead);
    if (token.kind == TokenKind::QuotedIdentifier)
        return true;
    if (token.kind != TokenKind::Identifier)
        return false;
    const QString upper = text(token).toString().toUpper();
    // Clause words are refused for tables only. In a select list they remain possible aliases, so
    // "SELECT a log FROM t" names the column LOG.
    return !isOracleReservedWord(upper) && !(forTable && isClauseWord(upper));
}

// Takes any unquoted word, reserved ones included. Callers that must refuse reserved words, such
// as parseDelete and parseTableRef, ask atName first.
Ident Parser::parseIdent()
{
    const Token& token = peek();
    if (token.kind == TokenKind::QuotedIdentifier) {
        // A length of 2 is just the pair of quotes with nothing between them.
        if (token.length == 2)
            fail("ORA-01741: illegal zero-length identifier");
        advance();
        // The flag records whether the name was quoted. Quoted names keep their case, while
        // unquoted ones are upper-cased below: emp and EMP become the same Ident, "emp" stays
        // different.
        return Ident{unquote(text(token)), true};
    }
    if (token.kind == TokenKind::Identifier) {
        advance();
        // token refers to an element of m_tokens, not to the cursor, so it still means the
        // identifier after advance().
        return Ident{text(token).toString().toUpper(), false};
    }
    failHere("ORA-00904: : invalid identifier");
}

std::vector<Ident> Parser::parseDottedName()
{
    std::vector<Ident> parts;
    parts.push_back(parseIdent());
    while (isKind(TokenKind::Dot)) {
        advance();
        parts.push_back(parseIdent());
    }
    // An @ after the name introduces a database link, as in emp@remote, which is refused here
    // rather than left as a stray token for the caller.
    if (isOperator("@"))
        fail("ORA-03001: unimplemented feature");
    return parts;
}

// Needs at least one name: for "()" parseIdent fails at the closing parenthesis.
std::vector<Ident> Parser::parseIdentList()
{
    expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
    std::vector<Ident> names;
    do {
        names.push_back(parseIdent());
    } while (acceptKind(TokenKind::Comma));
    expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    return names;
}

std::optional<Ident> Parser::parseAlias(bool forTable)
{
    // Oracle allows AS before a column alias but not before a table alias. For a table the word
    // stays unread, and because AS is reserved atAlias refuses it too, so "FROM t AS x" fails in a
    // later check.
    if (!forTable && accept("AS"))
        return parseIdent();
    if (atAlias(forTable))
        return parseIdent();
    return std::nullopt;
}

// ---------------------------------------------------------------- statements

Statement Parser::parse()
{
    if (isKind(TokenKind::End))
        fail("ORA-00900: invalid SQL statement");
    Statement statement;
    // A block consumes its own closing semicolon, so the optional one is accepted here only for a
    // single statement.
    if (isKeyword("BEGIN")) {
        statement = parseBlock();
    } else {
        statement = parseOne(false);
        acceptKind(TokenKind::Semicolon);
    }
    if (!isKind(TokenKind::End)) {
        // Chooses the message by what came just before the leftover text. In "COMMIT; COMMIT" it
        // follows a semicolon, which gives ORA-00911; in "COMMIT COMMIT" it does not, which gives
        // ORA-00933.
        if (m_pos > 0 && m_tokens[m_pos - 1].kind == TokenKind::Semicolon)
            fail("ORA-00911: invalid character");
        fail("ORA-00933: SQL command not properly ended");
    }
    return statement;
}

// Picks the statement by its first keyword. inBlock selects the PL/SQL rules: a bare SELECT is
// refused, NULL, nested blocks and procedure calls by name are allowed, and the schema statements
// further down are not reached. The terminating semicolon is left to the caller.
Statement Parser::parseOne(bool inBlock)
{
    Statement statement;
    if (atQueryStart()) {
        if (inBlock)
            fail("ORA-06550: PLS-00428: an INTO clause is expected in this SELECT statement");
        statement.kind = Statement::Kind::Query;
        statement.query = parseQuery();
        return statement;
    }
    if (isKeyword("INSERT")) {
        statement.kind = Statement::Kind::Insert;
        statement.insert = parseInsert();
        return statement;
    }
    if (isKeyword("UPDATE")) {
        statement.kind = Statement::Kind::Update;
        statement.update = parseUpdate();
        return statement;
    }
    if (isKeyword("DELETE")) {
        statement.kind = Statement::Kind::Delete;
        statement.del = parseDelete();
        return statement;
    }
    // COMMIT, ROLLBACK and BEGIN are not reserved words, so they have to be tested before the
    // atName() branch below. Otherwise a block would read COMMIT as a call of a procedure with
    // that name.
    if (accept("COMMIT")) {
        accept("WORK");
        statement.kind = Statement::Kind::Commit;
        return statement;
    }
    if (accept("ROLLBACK")) {
        accept("WORK");
        // ROLLBACK TO names a savepoint. Treating it as a plain rollback would undo more than was
        // asked, so it is refused.
        if (isKeyword("TO"))
            fail("ORA-03001: unimplemented feature");
        statement.kind = Statement::Kind::Rollback;
        return statement;
    }
    // This branch returns or throws on every path, so the code after it runs only for a statement
    // outside a block.
    if (inBlock) {
        if (isKeyword("NULL")) {
            advance();
            statement.kind = Statement::Kind::Null;
            return statement;
        }
        if (isKeyword("BEGIN"))
            return parseBlock();
        if (atName()) {
            statement.kind = Statement::Kind::Call;
            statement.call = parseCallTarget();
            return statement;
        }
        if (isKind(TokenKind::End))
            fail("ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\"");
        fail("ORA-06550: PLS-00103: Encountered an unexpected symbol");
    }
    if (isKeyword("CREATE"))
        return parseCreate();
    if (isKeyword("DROP"))
        return parseDrop();
    if (accept("TRUNCATE")) {
        expect("TABLE", "ORA-03290: Invalid truncate command - missing CLUSTER or TABLE keyword");
        statement.kind = Statement::Kind::Truncate;
        // Truncation reuses the Delete node to carry the table name; its condition is left unset,
        // and the statement kind tells the two apart.
        statement.del = std::make_unique<Delete>();
        statement.del->table = parseDottedName();
        return statement;
    }
    if (isKeyword("SET"))
        return parseSetRole();
    if (accept("CALL")) {
        statement.kind = Statement::Kind::Call;
        statement.call = parseCallTarget();
        return statement;
    }
    // Real Oracle statements that are not supported get "unimplemented feature", which separates
    // them from text that does not begin a known statement.
    if (isKeyword("DECLARE") || isKeyword("MERGE") || isKeyword("ALTER") || isKeyword("GRANT")
        || isKeyword("REVOKE") || isKeyword("LOCK") || isKeyword("SAVEPOINT"))
        fail("ORA-03001: unimplemented feature");
    fail("ORA-00900: invalid SQL statement");
}

// Reads statements until END and keeps them in order in block.block. Nested blocks come back
// through parseOne(true), and the Nesting guard limits how deep that goes. If the text ends before
// END, parseOne throws on the end token, so the loop terminates.
Statement Parser::parseBlock()
{
    const Nesting nesting(*this);
    expect("BEGIN", "ORA-00900: invalid SQL statement");
    Statement block;
    block.kind = Statement::Kind::Block;
    while (!isKeyword("END")) {
        if (isKeyword("EXCEPTION"))
            fail("ORA-03001: unimplemented feature");
        // Extra semicolons between statements are skipped and leave no entry in the block.
        if (isKind(TokenKind::Semicolon)) {
            advance();
            continue;
        }
        Statement inner = parseOne(true);
        // A nested block has already taken its optional semicolon in its own parseBlock call, so
        // one is demanded only after the other kinds of statement.
        if (inner.kind != Statement::Kind::Block && !acceptKind(TokenKind::Semicolon)) {
            if (isKind(TokenKind::End))
                fail("ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\"");
            fail("ORA-06550: PLS-00103: Encountered an unexpected symbol");
        }
        block.block.push_back(std::move(inner));
    }
    advance(); // END
    // The test against END keeps the END of an enclosing block from being read as a label of this
    // one.
    if (isKind(TokenKind::Identifier) && !isKeyword("END"))
        advance(); // a label after END names the block
    acceptKind(TokenKind::Semicolon);
    return block;
}

// Serves both CALL and a bare procedure name in a block. The parentheses are optional: "p" and
// "p()" both give a call with an empty argument list.
std::unique_ptr<Call> Parser::parseCallTarget()
{
    auto call = std::make_unique<Call>();
    call->name = parseDottedName();
    if (acceptKind(TokenKind::LeftParen)) {
        if (!isKind(TokenKind::RightParen)) {
            do {
                // A named argument such as "p => 1" is recognised by the token after the name,
                // before parseAdditive would read p as a column.
                if (isOperator("=>", 1))
                    fail("ORA-03001: unimplemented feature");
                call->arguments.push_back(parseAdditive());
            } while (acceptKind(TokenKind::Comma));
        }
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    }
    // A name followed by := is a PL/SQL assignment, which begins just like a call and can be told
    // apart only here.
    if (isOperator(":="))
        fail("ORA-03001: unimplemented feature");
    return call;
}

std::unique_ptr<Insert> Parser::parseInsert()
{
    expect("INSERT", "ORA-00900: invalid SQL statement");
    expect("INTO", "ORA-00925: missing INTO keyword");
    auto insert = std::make_unique<Insert>();
    insert->table = parseDottedName();
    // An alias is allowed by the syntax, but the result is dropped: the Insert node does not
    // receive it.
    parseAlias(true);
    // A parenthesis after the table opens either a column list or a query, as in "INSERT INTO t
    // (SELECT ...)". Looking one token further decides; when it is a query, the parenthesis stays
    // unread for parseQuery.
    if (isKind(TokenKind::LeftParen) && !atQueryStart(1))
        insert->columns = parseIdentList();
    if (accept("VALUES")) {
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        do {
            insert->values.push_back(parseAdditive());
        } while (acceptKind(TokenKind::Comma));
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    } else if (atQueryStart()) {
        insert->query = parseQuery();
    } else {
        failHere("ORA-00926: missing VALUES keyword");
    }
    if (isKeyword("RETURNING") || isKeyword("RETURN") || isKeyword("LOG"))
        fail("ORA-03001: unimplemented feature");
    return insert;
}

std::unique_ptr<Update> Parser::parseUpdate()
{
    expect("UPDATE", "ORA-00900: invalid SQL statement");
    auto update = std::make_unique<Update>();
    update->table = parseDottedName();
    update->alias = parseAlias(true);
    expect("SET", "ORA-00971: missing SET keyword");
    do {
        Assignment assignment;
        // The form "SET (a, b) = (SELECT ...)" becomes one Assignment with two columns and one
        // value, while "SET a = 1, b = 2" becomes two Assignments.
        if (isKind(TokenKind::LeftParen)) {
            assignment.columns = parseIdentList();
            if (!isOperator("="))
                failHere("ORA-00927: missing equal sign");
            advance();
            // Checked before parsePrimary, which would also accept a plain list such as (1, 2).
            // With the query start confirmed, parsePrimary takes its subquery branch and returns a
            // Subquery node.
            if (!isKind(TokenKind::LeftParen) || !atQueryStart(1))
                failHere("ORA-01767: UPDATE ... SET expression must be a subquery");
            assignment.value = parsePrimary();
        } else {
            std::vector<Ident> target = parseDottedName();
            // The column may be qualified with the alias or the table name; SQLite takes the bare name.
            assignment.columns.push_back(target.back());
            if (!isOperator("="))
                failHere("ORA-00927: missing equal sign");
            advance();
            assignment.value = parseAdditive();
        }
        update->assignments.push_back(std::move(assignment));
    } while (acceptKind(TokenKind::Comma));
    if (accept("WHERE"))
        update->where = parseCondition();
    if (isKeyword("RETURNING") || isKeyword("RETURN") || isKeyword("LOG"))
        fail("ORA-03001: unimplemented feature");
    return update;
}

std::unique_ptr<Delete> Parser::parseDelete()
{
    expect("DELETE", "ORA-00900: invalid SQL statement");
    accept("FROM");
    auto del = std::make_unique<Delete>();
    // Tested here because parseIdent would accept a reserved word: "DELETE WHERE a = 1" has to
    // fail with an invalid table name instead of deleting from a table called WHERE.
    if (!atName())
        failHere("ORA-00903: invalid table name");
    del->table = parseDottedName();
    del->alias = parseAlias(true);
    if (accept("WHERE"))
        del->where = parseCondition();
    if (isKeyword("RETURNING") || isKeyword("RETURN") || isKeyword("LOG"))
        fail("ORA-03001: unimplemented feature");
    return del;
}

// Returns the type as normalised text: "number(10, 2)" gives NUMBER(10,2) and "varchar2(20 byte)"
// gives VARCHAR2(20). A name outside the known set is refused.
QString Parser::parseDataType()
{
    if (!isKind(TokenKind::Identifier))
        failHere("ORA-00902: invalid datatype");
    QString type = text(peek()).toString().toUpper();
    advance();
    // Two-word types are joined before the lookup. DOUBLE is not in the set by itself, so it is
    // accepted only together with PRECISION.
    if (type == u"LONG" && accept("RAW"))
        type = QStringLiteral("LONG RAW");
    else if (type == u"DOUBLE" && accept("PRECISION"))
        type = QStringLiteral("DOUBLE PRECISION");
    static const QSet<QString> known = {
        QStringLiteral("NUMBER"), QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT"),
        QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"), QStringLiteral("FLOAT"), QStringLiteral("REAL"),
        QStringLiteral("DOUBLE PRECISION"), QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_DOUBLE"),
        QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"),
        QStringLiteral("NCHAR"), QStringLiteral("CLOB"), QStringLiteral("NCLOB"), QStringLiteral("BLOB"),
        QStringLiteral("DATE"), QStringLiteral("TIMESTAMP"), QStringLiteral("RAW"), QStringLiteral("LONG"),
        QStringLiteral("LONG RAW"),
    };
    if (!known.contains(type))
        fail("ORA-00902: invalid datatype");
    if (acceptKind(TokenKind::LeftParen)) {
        QStringList sizes;
        do {
            if (!isKind(TokenKind::Number))
                failHere("ORA-00910: specified length too long for its datatype");
            sizes.append(text(peek()).toString());
            advance();
            // Length semantics of character types mean nothing to SQLite.
            if (!accept("BYTE"))
                accept("CHAR");
        } while (acceptKind(TokenKind::Comma));
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        // At most precision and scale are possible. The list is read to its closing parenthesis
        // first and counted afterwards.
        if (sizes.size() > 2)
            fail("ORA-00907: missing right parenthesis");
        type += u'(' + sizes.join(QLatin1Char(',')) + u')';
    }
    // WITH begins the time zone part of TIMESTAMP WITH TIME ZONE. It is refused rather than
    // dropped, because dropping it would change the type.
    if (isKeyword("WITH"))
        fail("ORA-03001: unimplemented feature");
    return type;
}

// Serves constraints written after a column (inlineConstraint true) and those standing as entries
// of their own in the table's list. Inline ones apply to the column that owns them, so PRIMARY KEY
// and UNIQUE read no column list and leave columns empty. NOT NULL and NULL are accepted inline
// only.
Constraint Parser::parseConstraintBody(std::optional<Ident> name, bool inlineConstraint)
{
    Constraint constraint;
    constraint.name = std::move(name);
    if (accept("PRIMARY")) {
        expect("KEY", "ORA-00905: missing keyword");
        constraint.kind = Constraint::Kind::PrimaryKey;
        if (!inlineConstraint)
            constraint.columns = parseIdentList();
    } else if (accept("UNIQUE")) {
        constraint.kind = Constraint::Kind::Unique;
        if (!inlineConstraint)
            constraint.columns = parseIdentList();
    } else if (accept("CHECK")) {
        constraint.kind = Constraint::Kind::Check;
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        constraint.check = parseCondition();
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    } else if (inlineConstraint && accept("NOT")) {
        expect("NULL", "ORA-00905: missing keyword");
        constraint.kind = Constraint::Kind::NotNull;
    } else if (inlineConstraint && accept("NULL")) {
        constraint.kind = Constraint::Kind::Null;
    } else if (isKeyword("REFERENCES") || (!inlineConstraint && isKeyword("FOREIGN"))) {
        constraint.kind = Constraint::Kind::ForeignKey;
        if (accept("FOREIGN")) {
            expect("KEY", "ORA-00905: missing keyword");
            constraint.columns = parseIdentList();
        }
        expect("REFERENCES", "ORA-00905: missing keyword");
        constraint.refTable = parseDottedName();
        // The referenced columns may be omitted; refColumns then stays empty, and whoever uses the
        // tree has to handle that case.
        if (isKind(TokenKind::LeftParen))
            constraint.refColumns = parseIdentList();
        if (accept("ON")) {
            expect("DELETE", "ORA-00905: missing keyword");
            if (accept("CASCADE"))
                constraint.onDelete = QStringLiteral("CASCADE");
            else if (accept("SET") && accept("NULL"))
                constraint.onDelete = QStringLiteral("SET NULL");
            else
                failHere("ORA-00905: missing keyword");
        }
    } else {
        failHere("ORA-00902: invalid datatype");
    }
    // These words change how or when a constraint is enforced. Ignoring them would, for example,
    // create a DISABLE constraint as an active one, so they are refused.
    if (isKeyword("ENABLE") || isKeyword("DISABLE") || isKeyword("USING") || isKeyword("DEFERRABLE")
        || isKeyword("INITIALLY") || isKeyword("NOVALIDATE") || isKeyword("RELY"))
        fail("ORA-03001: unimplemented feature");
    return constraint;
}

// Reads the optional words in Oracle's order and then branches on VIEW, TABLE or INDEX. OR REPLACE
// is valid for a view only and is rejected as soon as VIEW has been ruled out.
Statement Parser::parseCreate()
{
    expect("CREATE", "ORA-00900: invalid SQL statement");
    Statement statement;
    bool orReplace = false;
    if (accept("OR")) {
        expect("REPLACE", "ORA-00922: missing or invalid option");
        orReplace = true;
    }
    if (!accept("NOFORCE"))
        accept("FORCE");
    if (accept("VIEW")) {
        statement.kind = Statement::Kind::CreateView;
        auto view = std::make_unique<CreateView>();
        view->orReplace = orReplace;
        view->name = parseDottedName();
        if (isKind(TokenKind::LeftParen))
            view->columns = parseIdentList();
        expect("AS", "ORA-00905: missing keyword");
        if (!atQueryStart())
            failHere("ORA-00928: missing SELECT keyword");
        view->query = parseQuery();
        if (accept("WITH")) {
            // SQLite views cannot be written to anyway.
            if (!(accept("READ") && accept("ONLY")))
                fail("ORA-03001: unimplemented feature");
        }
        statement.createView = std::move(view);
        return statement;
    }
    if (orReplace)
        failHere("ORA-00922: missing or invalid option");
    const bool temporary = accept("GLOBAL");
    if (temporary)
        expect("TEMPORARY", "ORA-14451: unsupported feature with temporary table");
    if (accept("TABLE")) {
        statement.kind = Statement::Kind::CreateTable;
        auto table = std::make_unique<CreateTable>();
        table->sessionPrivate = temporary;
        table->name = parseDottedName();
        if (accept("AS"))
            fail("ORA-03001: unimplemented feature");
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        do {
            if (accept("CONSTRAINT")) {
                Ident name = parseIdent();
                // Table-level constraints are collected in table->constraints, inline ones in the
                // constraints of their column, so code that looks for one kind of constraint has
                // to search both places.
                table->constraints.push_back(parseConstraintBody(name, false));
            } else if (isKeyword("PRIMARY") || isKeyword("UNIQUE") || isKeyword("FOREIGN") || isKeyword("CHECK")) {
                table->constraints.push_back(parseConstraintBody(std::nullopt, false));
            } else {
                ColumnDef column;
                column.name = parseIdent();
                column.type = parseDataType();
                // DEFAULT and constraints may follow the type in any order and are read until
                // another token appears, normally a comma or the closing parenthesis. A second
                // DEFAULT is an error.
                for (;;) {
                    if (accept("DEFAULT")) {
                        if (column.defaultValue)
                            fail("ORA-00922: missing or invalid option");
                        // parseAdditive stops before NOT, so in "n NUMBER DEFAULT 0 NOT NULL" the
                        // default is 0 and NOT NULL is left for the next turn of the loop.
                        column.defaultValue = parseAdditive();
                    } else if (accept("CONSTRAINT")) {
                        Ident name = parseIdent();
                        column.constraints.push_back(parseConstraintBody(name, true));
                    } else if (isKeyword("NOT") || isKeyword("NULL") || isKeyword("PRIMARY") || isKeyword("UNIQUE")
                               || isKeyword("REFERENCES") || isKeyword("CHECK")) {
                        column.constraints.push_back(parseConstraintBody(std::nullopt, true));
                    } else {
                        break;
                    }
                }
                table->columns.push_back(std::move(column));
            }
        } while (acceptKind(TokenKind::Comma));
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        if (temporary) {
            // Rows that vanish at every commit (Oracle's default) would never
            // outlive a statement of an autocommit session: only the
            // session-long kind is kept.
            bool preserve = false;
            if (accept("ON")) {
                expect("COMMIT", "ORA-00922: missing or invalid option");
                // ON COMMIT DELETE ROWS is read completely before it is refused, so a misspelt
                // clause still gets the syntax error ORA-00922. Leaving the clause out is refused
                // as well, since preserve then stays false.
                preserve = accept("PRESERVE");
                if (!preserve)
                    expect("DELETE", "ORA-00922: missing or invalid option");
                expect("ROWS", "ORA-00922: missing or invalid option");
            }
            if (!preserve)
                fail("ORA-03001: unimplemented feature");
            for (const Constraint& c : table->constraints) {
                if (c.kind == Constraint::Kind::ForeignKey)
                    fail("ORA-14455: attempt to create referential integrity constraint on temporary table");
            }
            for (const ColumnDef& column : table->columns) {
                for (const Constraint& c : column.constraints) {
                    if (c.kind == Constraint::Kind::ForeignKey)
                        fail("ORA-14455: attempt to create referential integrity constraint on temporary table");
                }
            }
        }
        // Checked here so that a trailing storage option gets ORA-00922; left to parse(), it would
        // give ORA-00933.
        if (!isKind(TokenKind::End) && !isKind(TokenKind::Semicolon))
            fail("ORA-00922: missing or invalid option");
        statement.createTable = std::move(table);
        return statement;
    }
    bool unique = accept("UNIQUE");
    if (accept("INDEX")) {
        statement.kind = Statement::Kind::CreateIndex;
        auto index = std::make_unique<CreateIndex>();
        index->unique = unique;
        index->name = parseDottedName();
        expect("ON", "ORA-00969: missing ON keyword");
        index->table = parseDottedName();
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        // Index columns are read as order items, so expressions and ASC or DESC are possible. The
        // false argument leaves NULLS FIRST or LAST unread, and the closing parenthesis check then
        // rejects it.
        index->columns = parseOrderItems(false);
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        if (!isKind(TokenKind::End) && !isKind(TokenKind::Semicolon))
            fail("ORA-00922: missing or invalid option");
        statement.createIndex = std::move(index);
        return statement;
    }
    fail("ORA-00901: invalid CREATE command");
}

Statement Parser::parseDrop()
{
    expect("DROP", "ORA-00900: invalid SQL statement");
    Statement statement;
    statement.kind = Statement::Kind::Drop;
    auto drop = std::make_unique<Drop>();
    if (accept("TABLE"))
        drop->what = QStringLiteral("TABLE");
    else if (accept("VIEW"))
        drop->what = QStringLiteral("VIEW");
    else if (accept("INDEX"))
        drop->what = QStringLiteral("INDEX");
    else
        failHere("ORA-00950: invalid DROP option");
    drop->name = parseDottedName();
    // CASCADE CONSTRAINTS and PURGE are accepted and leave no trace in the Drop node, so code that
    // uses the tree cannot tell whether they were written.
    if (drop->what != u"INDEX" && accept("CASCADE"))
        expect("CONSTRAINTS", "ORA-00905: missing keyword");
    if (drop->what == u"TABLE")
        accept("PURGE");
    statement.drop = std::move(drop);
    return statement;
}

Statement Parser::parseSetRole()
{
    expect("SET", "ORA-00900: invalid SQL statement");
    if (!accept("ROLE"))
        fail("ORA-03001: unimplemented feature");
    // The error texts here never quote the statement: it carries a password.
    Statement statement;
    statement.kind = Statement::Kind::SetRole;
    // NONE is not a reserved word and would pass as a role name below. ALL is reserved and would
    // give a syntax error, so testing both here gives them the same "unimplemented" answer.
    if (isKeyword("ALL") || isKeyword("NONE"))
        fail("ORA-03001: unimplemented feature");
    if (!atName())
        failHere("ORA-00922: missing or invalid option");
    SetRole role;
    role.role = parseIdent().text;
    expect("IDENTIFIED", "ORA-00922: missing or invalid option");
    expect("BY", "ORA-00922: missing or invalid option");
    const Token& password = peek();
    if (password.kind != TokenKind::Identifier && password.kind != TokenKind::QuotedIdentifier)
        failHere("ORA-00922: missing or invalid option");
    // Taken as written, unlike a name read by parseIdent: the case is kept, and a quoted password
    // keeps its quotes.
    role.password = text(password).toString();
    advance();
    // A comma would introduce a further role; only one role per statement is supported.
    if (isKind(TokenKind::Comma))
        fail("ORA-03001: unimplemented feature");
    statement.setRole = role;
    return statement;
}

// ---------------------------------------------------------------- queries

bool Parser::atQueryStart(int ahead) const
{
    // Skips any number of opening parentheses, so "((SELECT" counts as a query start. The cursor
    // does not move. The loop ends because peek() repeats the last token when it runs past the
    // end, which means that the last token must not be an opening parenthesis.
    int offset = ahead;
    while (isKind(TokenKind::LeftParen, offset))
        ++offset;
    return isKeyword("SELECT", offset) || isKeyword("WITH", offset);
}

// Reads the WITH tables, the SELECTs joined by set operators, and the ORDER BY and FOR UPDATE
// clauses that apply to the whole. Terms stay in a flat list in written order: setOperators[i]
// stands between terms[i] and terms[i + 1], so there is one operator fewer than there are terms.
QueryPtr Parser::parseQuery()
{
    const Nesting nesting(*this);
    auto query = std::make_unique<Query>();
    if (accept("WITH")) {
        do {
            CommonTable table;
            table.name = parseIdent();
            if (isKind(TokenKind::LeftParen))
                table.columns = parseIdentList();
            expect("AS", "ORA-00905: missing keyword");
            expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
            table.query = parseQuery();
            expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
            query->with.push_back(std::move(table));
        } while (acceptKind(TokenKind::Comma));
    }
    query->terms.push_back(parseQueryTerm());
    for (;;) {
        if (accept("UNION")) {
            query->setOperators.append(accept("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
        } else if (accept("INTERSECT")) {
            query->setOperators.append(QStringLiteral("INTERSECT"));
        } else if (accept("MINUS")) {
            // Stored under SQLite's name for the operation; code that reads setOperators finds
            // EXCEPT, not MINUS.
            query->setOperators.append(QStringLiteral("EXCEPT"));
        } else {
            break;
        }
        query->terms.push_back(parseQueryTerm());
    }
    if (accept("ORDER")) {
        if (isKeyword("SIBLINGS"))
            fail("ORA-03001: unimplemented feature");
        expect("BY", "ORA-00924: missing BY keyword");
        query->orderBy = parseOrderItems(true);
    }
    // The locking clause is checked for form and then discarded; the Query node does not show that
    // it was there.
    if (accept("FOR")) {
        // Row locks mean nothing to an embedded file with one writer.
        expect("UPDATE", "ORA-00905: missing keyword");
        if (accept("OF"))
            parseDottedName();
        while (acceptKind(TokenKind::Comma))
            parseDottedName();
        if (accept("WAIT")) {
            expectKind(TokenKind::Number, "ORA-30005: missing or invalid WAIT interval");
        } else if (!accept("NOWAIT") && accept("SKIP")) {
            expect("LOCKED", "ORA-00905: missing keyword");
        }
    }
    // Refused explicitly, because ignoring a row limit would return more rows than the statement
    // asked for.
    if (isKeyword("OFFSET") || isKeyword("FETCH"))
        fail("ORA-03001: unimplemented feature");
    return query;
}

QueryTerm Parser::parseQueryTerm()
{
    QueryTerm term;
    // A parenthesised term is a complete query, so it can carry its own set operators and ORDER
    // BY. It fills nested, a plain SELECT fills select, and the other pointer is left unset.
    if (acceptKind(TokenKind::LeftParen)) {
        term.nested = parseQuery();
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        return term;
    }
    if (!isKeyword("SELECT"))
        failHere("ORA-00928: missing SELECT keyword");
    term.select = parseSelect();
    return term;
}

// Reads the clauses in their fixed order, so one written out of place is left unread and reported
// by a caller. Unsupported clauses are tested where they could appear.
std::unique_ptr<Select> Parser::parseSelect()
{
    expect("SELECT", "ORA-00928: missing SELECT keyword");
    auto select = std::make_unique<Select>();
    if (accept("DISTINCT") || accept("UNIQUE"))
        select->distinct = true;
    else
        accept("ALL");
    do {
        SelectItem item;
        const std::size_t start = m_pos;
        // A bare * is taken here because parsePrimary would refuse it as a misplaced
        // multiplication sign. The form t.* comes through parseAdditive and also ends as a Star
        // node.
        if (isOperator("*")) {
            advance();
            item.expr = makeExpr(ExprKind::Star);
        } else {
            item.expr = parseAdditive();
        }
        // Must run before parseAlias moves the cursor. For "nvl(a, 0) total" the range covers the
        // expression only, giving NVL(A,0), and total becomes the alias.
        item.writtenText = writtenText(start, m_pos);
        if (item.expr->kind != ExprKind::Star)
            item.alias = parseAlias(false);
        select->items.push_back(std::move(item));
    } while (acceptKind(TokenKind::Comma));
    if (isKeyword("INTO") || isKeyword("BULK"))
        fail("ORA-00905: missing keyword");
    expect("FROM", "ORA-00923: FROM keyword not found where expected");
    do {
        select->from.push_back(parseFromEntry());
    } while (acceptKind(TokenKind::Comma));
    if (accept("WHERE"))
        select->where = parseCondition();
    if (isKeyword("CONNECT") || isKeyword("START"))
        fail("ORA-03001: unimplemented feature");
    if (accept("GROUP")) {
        expect("BY", "ORA-00924: missing BY keyword");
        // Without this test, ROLLUP(a, b) would parse as a call of an ordinary function named
        // ROLLUP, since these words are not reserved.
        if (isKeyword("ROLLUP") || isKeyword("CUBE") || isKeyword("GROUPING"))
            fail("ORA-03001: unimplemented feature");
        do {
            select->groupBy.push_back(parseAdditive());
        } while (acceptKind(TokenKind::Comma));
    }
    if (accept("HAVING"))
        select->having = parseCondition();
    if (isKeyword("MODEL") || isKeyword("CONNECT") || isKeyword("START"))
        fail("ORA-03001: unimplemented feature");
    return select;
}

// Reads one table and the joins that follow it, left to right. Commas between tables are handled
// by parseSelect, which makes a separate FromEntry for each.
FromEntry Parser::parseFromEntry()
{
    FromEntry entry;
    entry.table = parseTableRef();
    for (;;) {
        QString type;
        const bool natural = accept("NATURAL");
        if (accept("INNER")) {
            type = QStringLiteral("JOIN");
        } else if (accept("LEFT")) {
            accept("OUTER");
            type = QStringLiteral("LEFT JOIN");
        } else if (accept("RIGHT")) {
            accept("OUTER");
            type = QStringLiteral("RIGHT JOIN");
        } else if (accept("FULL")) {
            accept("OUTER");
            type = QStringLiteral("FULL JOIN");
        } else if (accept("CROSS")) {
            type = QStringLiteral("CROSS JOIN");
        } else if (isKeyword("JOIN")) {
            type = QStringLiteral("JOIN");
        } else if (natural) {
            failHere("ORA-00905: missing keyword");
        } else {
            break;
        }
        expect("JOIN", "ORA-00905: missing keyword");
        Join join;
        // The stored type is normalised and drops OUTER: "NATURAL LEFT OUTER JOIN" becomes NATURAL
        // LEFT JOIN.
        join.type = natural ? QStringLiteral("NATURAL ") + type : type;
        join.table = parseTableRef();
        // NATURAL and CROSS joins take no condition. The others must have ON or USING, so "a JOIN
        // b" alone is an error rather than a cross join.
        if (!natural && type != u"CROSS JOIN") {
            if (accept("ON"))
                join.on = parseCondition();
            else if (accept("USING"))
                join.usingColumns = parseIdentList();
            else
                failHere("ORA-00905: missing keyword");
        }
        entry.joins.push_back(std::move(join));
    }
    return entry;
}

TableRef Parser::parseTableRef()
{
    TableRef ref;
    if (acceptKind(TokenKind::LeftParen)) {
        // Parentheses in FROM may hold a query but not a group of joins, so "(a JOIN b ON ...)" is
        // refused here.
        if (!atQueryStart())
            failHere("ORA-00903: invalid table name");
        ref.derived = parseQuery();
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    } else {
        if (!atName())
            failHere("ORA-00903: invalid table name");
        ref.name = parseDottedName();
    }
    ref.alias = parseAlias(true);
    return ref;
}

// Shared by ORDER BY, window ordering and index columns. explicitDirection separates a written ASC
// from no direction at all, since descending is untouched in both cases.
std::vector<OrderItem> Parser::parseOrderItems(bool allowNulls)
{
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = parseAdditive();
        if (accept("ASC")) {
            item.explicitDirection = true;
        } else if (accept("DESC")) {
            item.descending = true;
            item.explicitDirection = true;
        }
        if (allowNulls && accept("NULLS")) {
            if (accept("FIRST"))
                item.nulls = OrderItem::Nulls::First;
            else if (accept("LAST"))
                item.nulls = OrderItem::Nulls::Last;
            else
                failHere("ORA-00905: missing keyword");
        }
        items.push_back(std::move(item));
    } while (acceptKind(TokenKind::Comma));
    return items;
}

// ---------------------------------------------------------------- expressions

Parser::Nesting::Nesting(Parser& parser)
    : m_parser(parser)
{
    // The limit allows 200 levels and refuses the next one. C++ does not run the destructor of an
    // object whose constructor throws, so the count has to be taken back by hand before failing.
    if (++m_parser.m_nesting > kMaxNesting) {
        --m_parser.m_nesting;
        failTooDeep();
    }
}

// The lowest precedence level: OR here, then AND, NOT and single predicates in the functions
// below. "a = 1 OR b = 2 AND c = 3" therefore becomes OR(a = 1, AND(b = 2, c = 3)). A plain value
// without a comparison is accepted too, because parsePredicate returns it unchanged.
ExprPtr Parser::parseCondition()
{
    const Nesting nesting(*this);
    ExprPtr left = parseAnd();
    while (accept("OR"))
        left = makeBinary(QStringLiteral("OR"), std::move(left), parseAnd());
    return left;
}

ExprPtr Parser::parseAnd()
{
    ExprPtr left = parseNot();
    while (accept("AND"))
        left = makeBinary(QStringLiteral("AND"), std::move(left), parseNot());
    return left;
}

ExprPtr Parser::parseNot()
{
    if (accept("NOT")) {
        // "NOT NOT NOT ..." recurses without passing through parseCondition, so each NOT is
        // counted here as well. NOT binds looser than a comparison: "NOT a = 1" negates the whole
        // a = 1.
        const Nesting nesting(*this);
        auto expr = makeExpr(ExprKind::Not);
        expr->args.push_back(parseNot());
        return expr;
    }
    return parsePredicate();
}

// Reads one value and then whatever test follows it. The tested value is args[0] of the resulting
// node; without a test the value itself is returned, which lets parseCondition read "a + 1" inside
// parentheses.
ExprPtr Parser::parsePredicate()
{
    if (accept("EXISTS")) {
        auto expr = makeExpr(ExprKind::Exists);
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        if (!atQueryStart())
            failHere("ORA-00928: missing SELECT keyword");
        expr->query = parseQuery();
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        return expr;
    }
    ExprPtr left = parseAdditive();

    static const char* const comparisons[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    for (const char* op : comparisons) {
        if (!isOperator(op))
            continue;
        advance();
        // Quantified comparisons are refused by name; SOME is not reserved, so "= SOME (...)"
        // would otherwise be read as a function call.
        if (isKeyword("ANY") || isKeyword("SOME") || isKeyword("ALL"))
            fail("ORA-03001: unimplemented feature");
        QString normalized = QString::fromLatin1(op);
        // The three spellings of "not equal" become one, so later code needs to know only <>. The
        // function returns after one comparison; in "a = b = c" the second = is left over for the
        // caller to reject.
        if (normalized == u"!=" || normalized == u"^=")
            normalized = QStringLiteral("<>");
        return makeBinary(normalized, std::move(left), parseAdditive());
    }

    if (accept("IS")) {
        auto expr = makeExpr(ExprKind::IsNull);
        expr->negated = accept("NOT");
        expect("NULL", "ORA-00908: missing NULL keyword");
        expr->args.push_back(std::move(left));
        return expr;
    }

    // NOT is consumed only when the next word shows that it belongs to this predicate. Otherwise
    // it stays unread and left is returned.
    const bool negated = isKeyword("NOT") && (isKeyword("BETWEEN", 1) || isKeyword("IN", 1) || isKeyword("LIKE", 1));
    if (negated)
        advance();
    if (accept("BETWEEN")) {
        auto expr = makeExpr(ExprKind::Between);
        expr->negated = negated;
        expr->args.push_back(std::move(left));
        // The bounds are read with parseAdditive, which does not touch AND. In "x BETWEEN 1 AND 5
        // AND y = 2" the first AND is taken here and the second is left for parseAnd. The
        // arguments are value, lower bound, upper bound.
        expr->args.push_back(parseAdditive());
        expect("AND", "ORA-00905: missing keyword");
        expr->args.push_back(parseAdditive());
        return expr;
    }
    if (accept("IN")) {
        expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
        if (atQueryStart()) {
            auto expr = makeExpr(ExprKind::InQuery);
            expr->negated = negated;
            expr->args.push_back(std::move(left));
            expr->query = parseQuery();
            expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
            return expr;
        }
        // args[0] is the tested value and the list starts at args[1], so "x IN (1, 2)" has three
        // arguments. An empty list fails in parsePrimary.
        auto expr = makeExpr(ExprKind::InList);
        expr->negated = negated;
        expr->args.push_back(std::move(left));
        do {
            expr->args.push_back(parseAdditive());
        } while (acceptKind(TokenKind::Comma));
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        return expr;
    }
    if (accept("LIKE")) {
        auto expr = makeExpr(ExprKind::Like);
        expr->negated = negated;
        expr->args.push_back(std::move(left));
        expr->args.push_back(parseAdditive());
        // The third argument exists only when ESCAPE was written, so its presence has to be judged
        // by the size of args.
        if (accept("ESCAPE"))
            expr->args.push_back(parseAdditive());
        return expr;
    }
    return left;
}

// Operators of this level group from the left: 'a' || 1 + 2 becomes ('a' || 1) + 2, and 5 - 2 - 1
// becomes (5 - 2) - 1. Comparison and logic operators are left unread for parsePredicate and its
// callers.
ExprPtr Parser::parseAdditive()
{
    // Oracle gives || the precedence of binary + and -.
    ExprPtr left = parseMultiplicative();
    for (;;) {
        QString op;
        if (isOperator("+"))
            op = QStringLiteral("+");
        else if (isOperator("-"))
            op = QStringLiteral("-");
        else if (isOperator("||"))
            op = QStringLiteral("||");
        else
            return left;
        advance();
        left = makeBinary(op, std::move(left), parseMultiplicative());
    }
}

// Works like parseAdditive one level tighter, so "1 + 2 * 3" reaches it for the right operand and
// becomes 1 + (2 * 3). A sign binds tighter still: "-a * b" is (-a) * b.
ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        QString op;
        if (isOperator("*"))
            op = QStringLiteral("*");
        else if (isOperator("/"))
            op = QStringLiteral("/");
        else
            return left;
        advance();
        left = makeBinary(op, std::move(left), parseUnary());
    }
}

ExprPtr Parser::parseUnary()
{
    if (isOperator("-") || isOperator("+")) {
        // Repeated signs recurse without passing through parseCondition, so they are counted here.
        const Nesting nesting(*this);
        auto expr = makeExpr(ExprKind::Unary);
        expr->op = text(peek()).toString();
        advance();
        expr->args.push_back(parseUnary());
        return expr;
    }
    if (isKeyword("PRIOR") || isKeyword("CONNECT_BY_ROOT"))
        fail("ORA-03001: unimplemented feature");
    return parsePrimary();
}

// Reads the smallest units of an expression. Literals keep their written text in op: a number is
// not converted, and a string keeps its quotes.
ExprPtr Parser::parsePrimary()
{
    const Token& token = peek();
    switch (token.kind) {
    case TokenKind::Number: {
        auto expr = makeExpr(ExprKind::Number);
        expr->op = text(token).toString();
        advance();
        return expr;
    }
    case TokenKind::String: {
        // An empty text is null in Oracle.
        auto expr = makeExpr(token.length == 2 ? ExprKind::Null : ExprKind::String);
        expr->op = text(token).toString();
        advance();
        return expr;
    }
    case TokenKind::Parameter: {
        auto expr = makeExpr(ExprKind::Parameter);
        // The constructor registered every parameter token under the same upper-cased name, so the
        // lookup finds a number from 1 upwards.
        expr->param = m_parameterIndex.value(text(token).mid(1).toString().toUpper());
        advance();
        return expr;
    }
    case TokenKind::LeftParen: {
        advance();
        if (atQueryStart()) {
            auto expr = makeExpr(ExprKind::Subquery);
            expr->query = parseQuery();
            expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
            return expr;
        }
        // Elements are read with parseCondition because a parenthesis may hold a value, a
        // condition or a list: (a + 1), (a = 1 OR b = 2) and (a, b) all become Paren nodes, with
        // one, one and two arguments.
        auto expr = makeExpr(ExprKind::Paren);
        do {
            expr->args.push_back(parseCondition());
        } while (acceptKind(TokenKind::Comma));
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        return expr;
    }
    case TokenKind::QuotedIdentifier:
        return parseNameExpression();
    case TokenKind::Identifier: {
        const QString upper = text(token).toString().toUpper();
        if (upper == u"NULL") {
            advance();
            auto expr = makeExpr(ExprKind::Null);
            expr->op = QStringLiteral("NULL");
            return expr;
        }
        if (upper == u"CASE")
            return parseCase();
        // These constructs have a syntax of their own and are caught before parseNameExpression
        // reads them as ordinary names. DATE, TIMESTAMP and INTERVAL begin a literal only when a
        // string follows; otherwise TIMESTAMP and INTERVAL may be column names, while DATE is
        // reserved and fails just below.
        if (upper == u"CAST" || upper == u"EXTRACT" || upper == u"TREAT" || upper == u"MULTISET"
            || ((upper == u"DATE" || upper == u"TIMESTAMP" || upper == u"INTERVAL")
                && isKind(TokenKind::String, 1)))
            fail("ORA-03001: unimplemented feature");
        if (isOracleReservedWord(upper) && !isValueWord(upper))
            fail("ORA-00936: missing expression");
        return parseNameExpression();
    }
    case TokenKind::End:
        fail("ORA-00921: unexpected end of SQL command");
    case TokenKind::Operator:
        // A known operator in this position means that its operand is absent, which is ORA-00936.
        // Another operator token is reported as an invalid character.
        if (isOperator("*") || isOperator("=") || isOperator("<") || isOperator(">") || isOperator("<>")
            || isOperator("<=") || isOperator(">=") || isOperator("!=") || isOperator("^=") || isOperator("||")
            || isOperator("/"))
            fail("ORA-00936: missing expression");
        fail("ORA-00911: invalid character");
    case TokenKind::OuterJoinMarker:
        fail("ORA-00936: missing expression");
    default:
        fail("ORA-00936: missing expression");
    }
}

// Reads a dotted name and decides by what follows: ".*" makes a Star node qualified by the parts
// read so far, "(" makes a function call, and otherwise the name is a Column.
ExprPtr Parser::parseNameExpression()
{
    std::vector<Ident> parts;
    parts.push_back(parseIdent());
    while (isKind(TokenKind::Dot)) {
        advance();
        if (isOperator("*")) {
            advance();
            auto star = makeExpr(ExprKind::Star);
            star->name = std::move(parts);
            return star;
        }
        if (!isKind(TokenKind::Identifier) && !isKind(TokenKind::QuotedIdentifier))
            failHere("ORA-01747: invalid user.table.column, table.column, or column specification");
        parts.push_back(parseIdent());
    }
    if (isKind(TokenKind::LeftParen)) {
        advance();
        auto call = makeExpr(ExprKind::Function);
        call->name = std::move(parts);
        call->hasParens = true;
        if (accept("DISTINCT") || accept("UNIQUE"))
            call->distinct = true;
        else
            accept("ALL");
        if (!isKind(TokenKind::RightParen)) {
            do {
                // The star is taken as an argument only directly before the closing parenthesis,
                // as in COUNT(*). The break leaves that parenthesis for expectKind below.
                if (isOperator("*") && isKind(TokenKind::RightParen, 1)) {
                    advance();
                    call->args.push_back(makeExpr(ExprKind::Star));
                    break;
                }
                if (isOperator("=>", 1))
                    fail("ORA-03001: unimplemented feature");
                call->args.push_back(parseAdditive());
            } while (acceptKind(TokenKind::Comma));
        }
        expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
        if (isKeyword("KEEP") || isKeyword("WITHIN") || isKeyword("IGNORE") || isKeyword("RESPECT"))
            fail("ORA-03001: unimplemented feature");
        // OVER is not a reserved word, so it opens a window only when a parenthesis follows. In
        // "SELECT f(a) over FROM t" it stays unread and becomes the column's alias.
        if (isKeyword("OVER") && isKind(TokenKind::LeftParen, 1)) {
            advance();
            call->over = parseWindow();
        }
        if (isKind(TokenKind::OuterJoinMarker))
            fail("ORA-00936: missing expression");
        return call;
    }
    auto column = makeExpr(ExprKind::Column);
    column->name = std::move(parts);
    // Oracle's (+) is recorded on the column it follows, and the parser does not turn it into a
    // join. After a function call it is an error.
    if (acceptKind(TokenKind::OuterJoinMarker))
        column->outerJoin = true;
    return column;
}

// Stores the parts flat in args: the operand if hasOperand, then a pair for each WHEN, then the
// default if hasElse. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x, 1, 'a', 'b'. A reader needs
// both flags to tell where the pairs begin and end.
ExprPtr Parser::parseCase()
{
    expect("CASE", "ORA-00905: missing keyword");
    auto expr = makeExpr(ExprKind::Case);
    if (!isKeyword("WHEN")) {
        expr->hasOperand = true;
        expr->args.push_back(parseAdditive());
    }
    if (!isKeyword("WHEN"))
        failHere("ORA-00905: missing keyword");
    while (accept("WHEN")) {
        // With an operand, WHEN holds a value to compare with it; without one, WHEN holds a
        // condition of its own.
        expr->args.push_back(expr->hasOperand ? parseAdditive() : parseCondition());
        expect("THEN", "ORA-00905: missing keyword");
        expr->args.push_back(parseAdditive());
    }
    if (accept("ELSE")) {
        expr->hasElse = true;
        expr->args.push_back(parseAdditive());
    }
    expect("END", "ORA-00905: missing keyword");
    return expr;
}

// Each part is optional, so "OVER ()" gives a Window with empty lists and no frame.
std::unique_ptr<Window> Parser::parseWindow()
{
    expectKind(TokenKind::LeftParen, "ORA-00906: missing left parenthesis");
    auto window = std::make_unique<Window>();
    if (accept("PARTITION")) {
        expect("BY", "ORA-00924: missing BY keyword");
        do {
            window->partitionBy.push_back(parseAdditive());
        } while (acceptKind(TokenKind::Comma));
    }
    if (accept("ORDER")) {
        expect("BY", "ORA-00924: missing BY keyword");
        window->orderBy = parseOrderItems(true);
    }
    if (isKeyword("ROWS") || isKeyword("RANGE")) {
        // The frame is kept as normalised text, not as a tree: "rows between 2 preceding and
        // current row" becomes ROWS BETWEEN 2 PRECEDING AND CURRENT ROW.
        QString frame = text(peek()).toString().toUpper();
        advance();
        if (accept("BETWEEN")) {
            frame += QStringLiteral(" BETWEEN ") + parseFrameBound();
            expect("AND", "ORA-00905: missing keyword");
            frame += QStringLiteral(" AND ") + parseFrameBound();
        } else {
            frame += u' ' + parseFrameBound();
        }
        window->frame = frame;
    }
    expectKind(TokenKind::RightParen, "ORA-00907: missing right parenthesis");
    return window;
}

QString Parser::parseFrameBound()
{
    if (accept("UNBOUNDED")) {
        if (accept("PRECEDING"))
            return QStringLiteral("UNBOUNDED PRECEDING");
        expect("FOLLOWING", "ORA-00905: missing keyword");
        return QStringLiteral("UNBOUNDED FOLLOWING");
    }
    if (accept("CURRENT")) {
        expect("ROW", "ORA-00905: missing keyword");
        return QStringLiteral("CURRENT ROW");
    }
    // Only a literal number is accepted as a distance, because the bound is returned as text and
    // an expression or parameter would need a node in the tree.
    if (!isKind(TokenKind::Number))
        fail("ORA-03001: unimplemented feature");
    QString bound = text(peek()).toString();
    advance();
    if (accept("PRECEDING"))
        return bound + QStringLiteral(" PRECEDING");
    expect("FOLLOWING", "ORA-00905: missing keyword");
    return bound + QStringLiteral(" FOLLOWING");
}

// Rebuilds the text of the tokens from "from" up to but not including "to". Blanks vanish because
// only token texts are joined: "t.a + 'x y'" gives T.A+'x y'.
QString Parser::writtenText(std::size_t from, std::size_t to) const
{
    // Oracle names an unaliased column after its text: upper-cased except
    // inside literals, blanks and comments left out.
    QString result;
    for (std::size_t i = from; i < to && i < m_tokens.size(); ++i) {
        const Token& token = m_tokens[i];
        switch (token.kind) {
        case TokenKind::String:
        case TokenKind::QuotedIdentifier:
            result += text(token);
            break;
        case TokenKind::OuterJoinMarker:
            result += QStringLiteral("(+)");
            break;
        default:
            result += text(token).toString().toUpper();
            break;
        }
    }
    return result;
}

} // namespace tavro::db::oracle
