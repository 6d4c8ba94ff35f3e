/*
 * Checks how a script is cut into single statements and which line each one is said to start on.
 * The first test runs a table of small scripts through splitSqlScript and compares just the texts;
 * the second looks at the line numbers.
 */
#include "platform/types/SqlScript.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tavro::db;

namespace {

struct ScriptCase {
    // Shown on failure, since all rows run inside a single test.
    const char* name;
    const char* script;
    QStringList statements;
};

// A plain statement loses its closing semicolon, but a block keeps the one after END, and the
// semicolons within it do not split it. A line holding only a slash ends either kind and is not
// part of the text. Comments between statements are dropped, while those inside one are kept.
TEST(SqlScriptTest, SplitsAsSqlPlusReadsAScript)
{
    const ScriptCase cases[] = {
        {"plain statements", "SELECT 1 FROM DUAL;\nSELECT 2\n  FROM DUAL;\n", {"SELECT 1 FROM DUAL", "SELECT 2\n  FROM DUAL"}},
        {"comments and blank lines between", "-- header\n\n/* block */\nSELECT 1 FROM DUAL;  -- trailing\n\n",
         {"SELECT 1 FROM DUAL"}},
        {"semicolon inside a literal or comment", "INSERT INTO T VALUES ('a;\nb;');\nSELECT 1 -- not the end;\nFROM DUAL;",
         {"INSERT INTO T VALUES ('a;\nb;')", "SELECT 1 -- not the end;\nFROM DUAL"}},
        {"blocks end at a slash line", "BEGIN\n  TAVRO.X;\n  DELETE T;\nEND;\n/\nSELECT 1 FROM DUAL;",
         {"BEGIN\n  TAVRO.X;\n  DELETE T;\nEND;", "SELECT 1 FROM DUAL"}},
        {"slash ends a plain statement too", "SELECT 1 FROM DUAL\n/\n", {"SELECT 1 FROM DUAL"}},
        {"last statement without terminator", "SELECT 1 FROM DUAL", {"SELECT 1 FROM DUAL"}},
        {"crlf line ends", "SELECT 1 FROM DUAL;\r\nSELECT 2 FROM DUAL;\r\n", {"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"}},
        {"quoted identifier with semicolon", "SELECT 1 \"a;\" FROM DUAL;", {"SELECT 1 \"a;\" FROM DUAL"}},
    };
    for (const ScriptCase& c : cases) {
        QStringList got;
        for (const ScriptStatement& s : splitSqlScript(QString::fromUtf8(c.script)))
            got.append(s.text);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

TEST(SqlScriptTest, StatementsKnowTheirFirstLine)
{
    const QList<ScriptStatement> s = splitSqlScript(QStringLiteral("\n-- x\nSELECT 1\nFROM DUAL;\n\nSELECT 2 FROM DUAL;\n"));
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(s.size(), 2);
    // Lines count from one and point at the first line of the statement itself, past the blank
    // line and the comment before it.
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].line, 6);
}

} // namespace
