/*
 * Splits SQL text into tokens in one left-to-right pass and, on top of that, collects parameter
 * names. The scanner looks at the current character and the one after it, picks a branch, moves
 * its index past the piece and records a kind with offsets. Tokens hold no text of their own, so
 * they only make sense together with the same source string. Unclosed quotes and block comments
 * end the scan with a DatabaseError.
 */
#include "platform/types/SqlLexer.h"

#include "platform/types/Errors.h"

#include <string_view>

namespace tavro::db {

namespace {

// Digits, $ and # are accepted here but not by isIdentifierStart, so emp#1 is one identifier while
// a leading # falls through to the operator branch.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Index just after a quoted piece that opens at `i`; a doubled quote stands
// for one.
qsizetype endOfQuoted(QStringView sql, qsizetype i, QChar quote, const char* unterminated)
{
    // The first increment steps over the opening quote. For 'it''s' at index 0, the quote at 3 is
    // followed by another, so both are skipped; the quote at 6 stands alone and 7 is returned.
    const qsizetype n = sql.size();
    for (++i;; ++i) {
        if (i >= n)
            throw DatabaseError(QString::fromLatin1(unterminated));
        if (sql[i] != quote)
            continue;
        if (i + 1 < n && sql[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
}

// Characters that form a token by themselves. The opening parenthesis and the colon are left to
// their own branches because they need lookahead.
struct Punctuation {
    char16_t character;
    TokenKind kind;
};

constexpr Punctuation kPunctuation[] = {
    {u')', TokenKind::RightParen},
    {u',', TokenKind::Comma},
    {u';', TokenKind::Semicolon},
    {u'.', TokenKind::Dot},
};

constexpr std::u16string_view kTwoCharOperators[] = {u"||", u"<=", u"<>", u">=", u"!=", u"^=", u"=>"};

const Punctuation* punctuationOf(QChar c)
{
    for (const Punctuation& p : kPunctuation) {
        if (c == p.character)
            return &p;
    }
    return nullptr;
}

bool isTwoCharOperator(QChar c, QChar next)
{
    for (std::u16string_view op : kTwoCharOperators) {
        if (c == op[0] && next == op[1])
            return true;
    }
    return false;
}

} // namespace

std::vector<Token> tokenizeSql(QStringView sql, bool keepTrivia)
{
    std::vector<Token> tokens;
    // Only a size guess, one token per three characters; the vector grows if there are more.
    tokens.reserve(static_cast<std::size_t>(sql.size() / 3 + 2));
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The kind of the last significant token decides whether ".5" is a number.
    TokenKind lastKind = TokenKind::End;

    // Blanks and comments return before lastKind is set, so the number test sees the same previous
    // token whether or not trivia is kept.
    auto push = [&](TokenKind kind, qsizetype start, qsizetype end) {
        if (kind == TokenKind::Whitespace || kind == TokenKind::Comment) {
            if (keepTrivia)
                tokens.push_back(Token{kind, start, end - start});
            return;
        }
        tokens.push_back(Token{kind, start, end - start});
        lastKind = kind;
    };

    while (i < n) {
        const QChar c = sql[i];
        // At the last character this is a null QChar, which matches none of the lookahead tests.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const qsizetype start = i;

        if (isBlank(c)) {
            while (i < n && isBlank(sql[i]))
                ++i;
            push(TokenKind::Whitespace, start, i);
        } else if (c == u'-' && next == u'-') {
            // Stops before the line break, which then becomes part of a whitespace token. End of
            // text also closes this kind of comment.
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
            push(TokenKind::Comment, start, i);
        } else if (c == u'/' && next == u'*') {
            i += 2;
            while (i + 1 < n && !(sql[i] == u'*' && sql[i + 1] == u'/'))
                ++i;
            if (i + 1 >= n)
                throw DatabaseError(QStringLiteral("ORA-01742: comment not properly terminated"));
            i += 2;
            push(TokenKind::Comment, start, i);
        } else if (c == u'\'') {
            i = endOfQuoted(sql, i, c, "ORA-01756: quoted string not properly terminated");
            push(TokenKind::String, start, i);
        } else if (c == u'"') {
            i = endOfQuoted(sql, i, c, "ORA-01740: missing double quote in identifier");
            push(TokenKind::QuotedIdentifier, start, i);
        } else if (isDigit(c)
                   || (c == u'.' && isDigit(next) && lastKind != TokenKind::Identifier
                       && lastKind != TokenKind::QuotedIdentifier && lastKind != TokenKind::RightParen)) {
            // For .5 this loop takes nothing and the point is consumed below; 5. is also accepted
            // as a number.
            while (i < n && isDigit(sql[i]))
                ++i;
            // "1..2" is a range, not a number with two points.
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                // Looks ahead with j so that the e is taken only when digits follow: 1e-5 is one
                // number, but 1em gives the number 1 and the identifier em.
                qsizetype j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && isDigit(sql[j])) {
                    i = j;
                    while (i < n && isDigit(sql[i]))
                        ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else if (isIdentifierStart(c)) {
            while (i < n && isNameChar(sql[i]))
                ++i;
            push(TokenKind::Identifier, start, i);
        } else if (c == u':') {
            if (next == u'=' || next == u':') {
                i += 2;
                push(TokenKind::Operator, start, i);
            } else if (!next.isNull() && isNameChar(next)) {
                // Uses isNameChar from the first character on, so :1 is accepted as well as :name.
                i += 1;
                while (i < n && isNameChar(sql[i]))
                    ++i;
                push(TokenKind::Parameter, start, i);
            } else {
                ++i;
                push(TokenKind::Operator, start, i);
            }
        } else if (c == u'(') {
            // "(+)" with blanks between its characters is one marker; a comment
            // inside it makes it an ordinary parenthesis.
            qsizetype j = i + 1;
            while (j < n && isBlank(sql[j]))
                ++j;
            bool marker = false;
            if (j < n && sql[j] == u'+') {
                ++j;
                while (j < n && isBlank(sql[j]))
                    ++j;
                marker = j < n && sql[j] == u')';
            }
            // The index moves past the lookahead only for a complete marker. For (+1) just the
            // parenthesis is consumed, and the plus and the 1 are scanned again as separate
            // tokens.
            if (marker) {
                i = j + 1;
                push(TokenKind::OuterJoinMarker, start, i);
            } else {
                ++i;
                push(TokenKind::LeftParen, start, i);
            }
        } else if (const Punctuation* p = punctuationOf(c)) {
            ++i;
            push(p->kind, start, i);
        } else {
            // Any character not handled above becomes an operator, so the index always advances
            // and the loop ends.
            i += isTwoCharOperator(c, next) ? 2 : 1;
            push(TokenKind::Operator, start, i);
        }
    }
    tokens.push_back(Token{TokenKind::End, n, 0});
    return tokens;
}

QStringList sqlParameterNames(QStringView sql)
{
    QStringList names;
    // Working on tokens means that a colon inside a literal, quoted identifier or comment never
    // yields a name. Errors from tokenizeSql pass through to the caller.
    for (const Token& token : tokenizeSql(sql)) {
        if (token.kind != TokenKind::Parameter)
            continue;
        const QString name = token.text(sql).mid(1).toString();
        // For :Id followed by :ID the list keeps only Id.
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

} // namespace tavro::db
