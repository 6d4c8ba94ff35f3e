// A query's ORDER BY over its result columns is left to the reader where the
// rows are taken whole (a list read on a worker thread): they must come out
// exactly as the engine's own sorter gives them, ties in the order they were
// read, and as the same query read row by row, which the engine orders.

#include "platform/db/LongWork.h"
#include "tests/common/QtPrinters.h"
#include "tests/db/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tavro::db;

namespace {

class ResultOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ties, nulls, whole numbers beside fractions and the same value as
        // an integer and a real, texts sharing a beginning or beyond ASCII.
        db.exec({"CREATE TABLE TAVRO.T (ID NUMBER(4), A NUMBER, B VARCHAR2(20), C NUMBER, D VARCHAR2(10))",
                 "INSERT INTO TAVRO.T VALUES (1, 2, 'banana', 7, '10')",
                 "INSERT INTO TAVRO.T VALUES (2, NULL, 'ban', 7, NULL)",
                 "INSERT INTO TAVRO.T VALUES (3, 2.5, 'Banana', NULL, '9')",
                 "INSERT INTO TAVRO.T VALUES (4, -1, NULL, 3, 'x')",
                 "INSERT INTO TAVRO.T VALUES (5, 2, 'banana', 7, '10')",
                 "INSERT INTO TAVRO.T VALUES (6, 2.0, 'bananas', 3, '')",
                 "INSERT INTO TAVRO.T VALUES (7, NULL, 'ban', NULL, '9')",
                 "INSERT INTO TAVRO.T VALUES (8, 1E10, 'ção', 7, 'X')",
                 "INSERT INTO TAVRO.T VALUES (9, 2, 'cao', 3, '10')"});
    }
    void TearDown() override { setLongWorkWaiter({}); }

    // The IDs in the order a query reads them; `whole`: on a worker thread,
    // as the screen's lists are read.
    QStringList ids(const QString& statement, bool whole)
    {
        Query q(QStringLiteral("Data_Base"));
        q.setSqlText(statement);
        if (whole) {
            q.setProgressSubject(QStringLiteral("Teste"));
            setLongWorkWaiter([](LongWork& work) {
                while (!work.waitFinished(std::chrono::milliseconds(20))) {
                }
            });
        }
        q.open();
        setLongWorkWaiter({});
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("ID")).asString();
        return out;
    }

    bool leftToReader(const QString& statement)
    {
        const QString unordered = db.connection().unorderedText(statement);
        EXPECT_TRUE(db.connection().translatedText(statement).contains(QLatin1String("ORDER BY"))) << qPrintable(statement);
        return !unordered.isEmpty() && !unordered.contains(QLatin1String("ORDER BY"));
    }

    TestDatabase db;
};

TEST_F(ResultOrder, RowsComeAsTheEnginesOwnSorterGivesThem)
{
    // Each ORDER BY beside the same one written so that the engine sorts
    // (NVL(x, NULL) is x, but an expression the reader does not take).
    const struct {
        const char* statement;
        const char* engineSorted;
    } cases[] = {
        {"SELECT ID, A FROM TAVRO.T ORDER BY A", "SELECT ID, A FROM TAVRO.T ORDER BY NVL(A, NULL)"},
        {"SELECT ID, A FROM TAVRO.T ORDER BY A DESC", "SELECT ID, A FROM TAVRO.T ORDER BY NVL(A, NULL) DESC"},
        {"SELECT ID, A FROM TAVRO.T ORDER BY A NULLS FIRST", "SELECT ID, A FROM TAVRO.T ORDER BY NVL(A, NULL) NULLS FIRST"},
        {"SELECT ID, A FROM TAVRO.T ORDER BY A DESC NULLS LAST",
         "SELECT ID, A FROM TAVRO.T ORDER BY NVL(A, NULL) DESC NULLS LAST"},
        {"SELECT ID, B FROM TAVRO.T ORDER BY B", "SELECT ID, B FROM TAVRO.T ORDER BY NVL(B, NULL)"},
        {"SELECT ID, D FROM TAVRO.T ORDER BY D DESC", "SELECT ID, D FROM TAVRO.T ORDER BY NVL(D, NULL) DESC"},
        {"SELECT T.ID, T.C, T.B FROM TAVRO.T T ORDER BY T.C, T.B DESC",
         "SELECT T.ID, T.C, T.B FROM TAVRO.T T ORDER BY NVL(T.C, NULL), NVL(T.B, NULL) DESC"},
        {"SELECT ID, C X, A FROM TAVRO.T ORDER BY X, 3", "SELECT ID, C X, A FROM TAVRO.T ORDER BY NVL(C, NULL), NVL(A, NULL)"},
        {"SELECT ID, C FROM TAVRO.T WHERE C = 7 ORDER BY C", "SELECT ID, C FROM TAVRO.T WHERE C = 7 ORDER BY NVL(C, NULL)"},
        {"SELECT ID, A FROM TAVRO.T WHERE ID < 0 ORDER BY A", "SELECT ID, A FROM TAVRO.T WHERE ID < 0 ORDER BY NVL(A, NULL)"},
    };
    for (const auto& c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        ASSERT_TRUE(leftToReader(statement)) << c.statement;
        ASSERT_FALSE(leftToReader(QString::fromUtf8(c.engineSorted))) << c.engineSorted;
        const QStringList expected = ids(QString::fromUtf8(c.engineSorted), false);
        EXPECT_EQ(ids(statement, false), expected) << c.statement;
        EXPECT_EQ(ids(statement, true), expected) << c.statement << " (read whole)";
    }
}

TEST_F(ResultOrder, OnlyAnOrderOfResultColumnsIsLeftToTheReader)
{
    const struct {
        const char* statement;
        bool leftToReader;
    } cases[] = {
        {"SELECT ID, A FROM TAVRO.T ORDER BY 2, 1", true},
        {"SELECT ID, A AS Z FROM TAVRO.T ORDER BY Z", true},
        {"SELECT T.ID, T.A FROM TAVRO.T T ORDER BY T.A", true},
        {"SELECT ID FROM TAVRO.T ORDER BY A", false},                // not selected
        {"SELECT ID, A + 1 FROM TAVRO.T ORDER BY A + 1", false},     // an expression
        {"SELECT ID, A, C A FROM TAVRO.T ORDER BY A", false},        // two of that name
        {"SELECT ID, A Z FROM TAVRO.T ORDER BY A", false},           // the column, not the alias
        {"SELECT * FROM TAVRO.T ORDER BY A", false},                 // columns not written out
        {"SELECT ID FROM TAVRO.T UNION SELECT C FROM TAVRO.T ORDER BY 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leftToReader(QString::fromUtf8(c.statement)), c.leftToReader) << c.statement;
}

} // namespace
