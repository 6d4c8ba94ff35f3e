// Statements stopped from another thread, and long opens run off the
// calling thread: what an interrupt stops and what it leaves usable.

#include "TestDatabase.h"

#include "platform/db/LongWork.h"
#include "platform/types/Errors.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace tavro::db;
using namespace std::chrono_literals;

namespace {

// Counting this far would take hours.
const QString kEndless = QStringLiteral(
    "WITH SEQ (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM SEQ WHERE I < 4000000000) ");

class LongWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({"CREATE TABLE TAVRO_PCP.FAMILIA (CODIGO_FAMILIA NUMBER(6) PRIMARY KEY, DESCRICAO VARCHAR2(60))",
                 "INSERT INTO TAVRO_PCP.FAMILIA VALUES (1, 'TRASEIRO')",
                 "INSERT INTO TAVRO_PCP.FAMILIA VALUES (2, 'DIANTEIRO')",
                 "INSERT INTO TAVRO_PCP.FAMILIA VALUES (3, 'MIUDOS')"});
    }
    void TearDown() override { setLongWorkWaiter({}); }

    int familyCount()
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().add(QStringLiteral("SELECT COUNT(*) N FROM TAVRO_PCP.FAMILIA"));
        q.open();
        return q.fieldByName(QStringLiteral("N")).asInteger();
    }

    // Runs `statement` on a thread and interrupts it until it gives up;
    // returns what it threw.
    QString interrupted(const std::function<void()>& statement)
    {
        std::atomic<bool> done{false};
        QString failure;
        std::thread worker([&] {
            try {
                statement();
            } catch (const DatabaseError& e) {
                failure = e.message();
            }
            done = true;
        });
        // An interrupt that lands before the statement starts is not kept:
        // say it again until it is heard.
        while (!done) {
            db.connection().interrupt();
            std::this_thread::sleep_for(5ms);
        }
        worker.join();
        return failure;
    }

    TestDatabase db;
};

TEST_F(LongWorkTest, AnInterruptStopsTheRunningStatementAndNothingElse)
{
    // Another cursor of the session, open half way, as a grid keeps one.
    auto other = db.connection().openCursor(QStringLiteral("SELECT CODIGO_FAMILIA FROM TAVRO_PCP.FAMILIA ORDER BY 1"), {});
    ASSERT_TRUE(other->next());

    const QString failure = interrupted([&] {
        auto cursor = db.connection().openCursor(kEndless + QStringLiteral("SELECT COUNT(*) FROM SEQ"), {});
        cursor->next();
    });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("ORA-01013"))) << failure.toStdString();

    // The other cursor reads on, and the session answers the next statement.
    ASSERT_TRUE(other->next());
    EXPECT_EQ(other->cellInteger(0), 2);
    EXPECT_EQ(familyCount(), 3);
}

TEST_F(LongWorkTest, AnInterruptedWriteLeavesNothingWritten)
{
    struct Case {
        const char* name;
        QString statement;
    };
    const Case cases[] = {
        {"statement", QStringLiteral("INSERT INTO TAVRO_PCP.FAMILIA (CODIGO_FAMILIA, DESCRICAO) ")
                          + kEndless + QStringLiteral("SELECT I + 10, 'X' FROM SEQ")},
        {"block", QStringLiteral("BEGIN INSERT INTO TAVRO_PCP.FAMILIA VALUES (9, 'NOVA'); "
                                 "DELETE FROM TAVRO_PCP.FAMILIA WHERE CODIGO_FAMILIA IN (")
                      + kEndless + QStringLiteral("SELECT I FROM SEQ WHERE I < 0); END;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString failure = interrupted([&] { db.connection().execute(c.statement, {}); });
        EXPECT_TRUE(failure.startsWith(QStringLiteral("ORA-01013"))) << failure.toStdString();
        EXPECT_EQ(familyCount(), 3);
        EXPECT_FALSE(db.connection().inTransaction());
    }
}

// A waiter as a program with windows has one, minus the box: it cancels
// when `cancelAfter` passed without the work ending.
struct TestWaiter {
    std::chrono::milliseconds cancelAfter;
    int calls = 0;
    std::function<void()> whileWaiting;

    void operator()(LongWork& work)
    {
        ++calls;
        if (whileWaiting)
            whileWaiting();
        if (!work.waitFinished(cancelAfter))
            work.cancel();
        while (!work.waitFinished(50ms)) {
        }
    }
};

TEST_F(LongWorkTest, AQueryWithASubjectReadsItsRowsOffTheThreadWhenAWaiterIsThere)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT CODIGO_FAMILIA, DESCRICAO FROM TAVRO_PCP.FAMILIA ORDER BY 1"));
    TestWaiter waiter{std::chrono::hours(1), 0, {}};
    setLongWorkWaiter(std::ref(waiter));

    q.open(); // no subject: as ever
    EXPECT_EQ(waiter.calls, 0);
    ASSERT_EQ(q.recordCount(), 3);
    q.close();

    q.setProgressSubject(QStringLiteral("Famílias"));
    q.open();
    EXPECT_EQ(waiter.calls, 1);
    ASSERT_TRUE(q.isActive());
    EXPECT_EQ(q.fetchedRowCount(), 3);
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("TRASEIRO"));
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_FAMILIA")).asInteger(), 3);

    // A database error still reaches the caller, the query closed.
    q.close();
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT * FROM TAVRO_PCP.NAO_EXISTE"));
    try {
        q.open();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00942"))) << e.message().toStdString();
    }
    EXPECT_FALSE(q.isActive());
}

TEST_F(LongWorkTest, ACancelledOpenEndsInTheSilentAbortWithTheQueryClosedAndTheSessionFree)
{
    Query q(QStringLiteral("Data_Base"));
    q.setProgressSubject(QStringLiteral("Contagem"));
    q.sql().add(kEndless + QStringLiteral("SELECT COUNT(*) N FROM SEQ"));
    TestWaiter waiter{100ms, 0, {}};
    // While the work holds the session, no other statement may start on it.
    QString refused;
    waiter.whileWaiting = [&] {
        try {
            familyCount();
        } catch (const DatabaseError& e) {
            refused = e.message();
        }
    };
    setLongWorkWaiter(std::ref(waiter));

    EXPECT_THROW(q.open(), Abort);
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_TRUE(refused.contains(QStringLiteral("ocupada"))) << refused.toStdString();
    EXPECT_FALSE(db.database().session()->isBusy());
    EXPECT_EQ(familyCount(), 3);
}

} // namespace
