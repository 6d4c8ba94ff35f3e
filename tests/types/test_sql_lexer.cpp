/*
 * Checks the SQL tokenizer and the search for bind parameter names. The describe helper turns a
 * token list into short "Kind:text" strings, so whole statements can be compared with string
 * lists. The tests then go through the spellings where one character can begin different tokens,
 * the optional whitespace and comments, and the errors for pieces left open. Parameter names are
 * tested last, on statements where a colon may also stand in a literal, a comment or an operator.
 */
#include "platform/types/SqlLexer.h"
#include "tests/common/QtPrinters.h"

#include "platform/types/Errors.h"

#include <gtest/gtest.h>

#include <QStringList>

using tavro::db::DatabaseError;
using tavro::db::sqlParameterNames;
using tavro::db::Token;
using tavro::db::TokenKind;
using tavro::db::tokenizeSql;

namespace {

// Kind and text of every token, End included, as "Kind:text".
QStringList describe(const QString& sql, bool keepTrivia = false)
{
    // Indexed by the numeric value of TokenKind, so the order must match the enum; a kind added
    // there needs its label at the same position here.
    static const char* const names[] = {"Identifier", "QuotedIdentifier", "String", "Number", "Parameter",
        "OuterJoinMarker", "Operator", "LeftParen", "RightParen", "Comma", "Semicolon", "Dot", "Comment",
        "Whitespace", "End"};
    QStringList result;
    // The text is looked up in sql through the token, so this must be the very string that was
    // tokenized.
    for (const Token& token : tokenizeSql(sql, keepTrivia))
        result.append(QString::fromLatin1(names[static_cast<int>(token.kind)]) + u':' + token.text(sql).toString());
    return result;
}

struct TokenCase {
    const char* sql;
    // The first colon ends the label and the rest is token text: "Parameter::1" is a parameter
    // written ":1", and "Operator:::" is the operator "::".
    QStringList tokens;
};

// Token text is the raw source, so quotes stay and doubled quotes stay doubled. A point right
// after a name is a Dot, which makes "t.5" three tokens, while ".5" on its own is one number. The
// pairs ":=" and "::" win over a parameter. An outer join marker may contain whitespace, but a
// comment inside it, or anything after the plus other than the closing parenthesis, breaks it into
// single tokens.
TEST(SqlLexer, ReadsTheTrickyPieces)
{
    const TokenCase cases[] = {
        {"'it''s'", {"String:'it''s'", "End:"}},
        {"''", {"String:''", "End:"}},
        {"\"Diferen\u00e7a\"", {"QuotedIdentifier:\"Diferen\u00e7a\"", "End:"}},
        {"\"a\"\"b\"", {"QuotedIdentifier:\"a\"\"b\"", "End:"}},
        {"a.b", {"Identifier:a", "Dot:.", "Identifier:b", "End:"}},
        {"x$1#", {"Identifier:x$1#", "End:"}},
        {"1 12.50 .5 1e3 2E-2", {"Number:1", "Number:12.50", "Number:.5", "Number:1e3", "Number:2E-2", "End:"}},
        {"t.5", {"Identifier:t", "Dot:.", "Number:5", "End:"}},
        {":codigo_empresa :1 :Id", {"Parameter::codigo_empresa", "Parameter::1", "Parameter::Id", "End:"}},
        {"a:b", {"Identifier:a", "Parameter::b", "End:"}},
        {"x := :y", {"Identifier:x", "Operator::=", "Parameter::y", "End:"}},
        {"a::b", {"Identifier:a", "Operator:::", "Identifier:b", "End:"}},
        {"a(+)", {"Identifier:a", "OuterJoinMarker:(+)", "End:"}},
        {"a ( + )", {"Identifier:a", "OuterJoinMarker:( + )", "End:"}},
        {"a (\n+\t)", {"Identifier:a", "OuterJoinMarker:(\n+\t)", "End:"}},
        {"(+1)", {"LeftParen:(", "Operator:+", "Number:1", "RightParen:)", "End:"}},
        {"a (/*c*/+)", {"Identifier:a", "LeftParen:(", "Operator:+", "RightParen:)", "End:"}},
        {"a||b<=c>=d<>e!=f^=g=>h", {"Identifier:a", "Operator:||", "Identifier:b", "Operator:<=", "Identifier:c",
                                    "Operator:>=", "Identifier:d", "Operator:<>", "Identifier:e", "Operator:!=",
                                    "Identifier:f", "Operator:^=", "Identifier:g", "Operator:=>", "Identifier:h",
                                    "End:"}},
        {"a-b", {"Identifier:a", "Operator:-", "Identifier:b", "End:"}},
        {"f(a,b);", {"Identifier:f", "LeftParen:(", "Identifier:a", "Comma:,", "Identifier:b", "RightParen:)",
                     "Semicolon:;", "End:"}},
        {"a -- x 'y\nb /* :p */ c", {"Identifier:a", "Identifier:b", "Identifier:c", "End:"}},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(describe(QString::fromUtf8(c.sql)), c.tokens) << c.sql;
}

TEST(SqlLexer, KeepsTriviaWhenAsked)
{
    // The line comment stops before the newline, which comes out as whitespace of its own. With
    // trivia kept, the token texts joined together give back the source.
    EXPECT_EQ(describe(QStringLiteral("a /* x */ -- y\nb"), true),
              (QStringList{"Identifier:a", "Whitespace: ", "Comment:/* x */", "Whitespace: ", "Comment:-- y",
                           "Whitespace:\n", "Identifier:b", "End:"}));
}

TEST(SqlLexer, UnterminatedPiecesRaiseTheServerMessage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"select 'abc from dual", "ORA-01756: quoted string not properly terminated"},
        {"select 'it''s", "ORA-01756: quoted string not properly terminated"},
        {"select \"abc from dual", "ORA-01740: missing double quote in identifier"},
        {"select 1 /* comment", "ORA-01742: comment not properly terminated"},
        {"select 1 /*/", "ORA-01742: comment not properly terminated"},
    };
    for (const auto& [sql, message] : cases) {
        try {
            tokenizeSql(QString::fromUtf8(sql));
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << sql;
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message)) << sql;
        }
    }
}

// Names are returned without the colon, in order of first appearance. Case is ignored when looking
// for repeats and the first spelling is kept: ":a, :B, :A, :b" gives "a" and "B". Numbered
// parameters count as names, and neither ":=" nor "::" produces one.
TEST(SqlLexer, ParameterNamesSkipLiteralsCommentsAndQuotedNames)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"select :a, :B from t where x = :A and y = :b", {"a", "B"}},
        {"select ':x', \":y\" from t -- :z\n where c = :1 /* :w */", {"1"}},
        {"select 'a'':x''' from t where :Id_Local_Producao = 0 or :ID_LOCAL_PRODUCAO = 1", {"Id_Local_Producao"}},
        {"begin x := :v; end;", {"v"}},
        {"select a::b from t", {}},
        {"select 1 from dual", {}},
    };
    for (const auto& [sql, names] : cases)
        EXPECT_EQ(sqlParameterNames(QString::fromUtf8(sql)), names) << sql;
}

} // namespace
