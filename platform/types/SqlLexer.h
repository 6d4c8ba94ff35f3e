#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tavro::db {

enum class TokenKind {
    Identifier,       // unquoted word: keywords are identifiers too
    QuotedIdentifier, // "..." with "" inside
    String,           // '...' with '' inside
    Number,
    Parameter,        // :name or :1
    OuterJoinMarker,  // ( + ) with any blanks between
    Operator,
    LeftParen,
    RightParen,
    Comma,
    Semicolon,
    Dot,
    Comment,          // only with keepTrivia
    Whitespace,       // only with keepTrivia
    End               // always last, zero length at the end of the text
};

struct Token {
    TokenKind kind;
    qsizetype start;
    qsizetype length;
    QStringView text(QStringView source) const { return source.mid(start, length); }
};

// Splits an Oracle-dialect statement into tokens. Throws DatabaseError with
// the server's wording on an unterminated literal, quoted identifier or
// comment.
std::vector<Token> tokenizeSql(QStringView sql, bool keepTrivia = false);

// Distinct names (without the colon) of the :name and :1 parameters, in order
// of first occurrence, compared without regard to case, each as first written.
QStringList sqlParameterNames(QStringView sql);

} // namespace tavro::db
