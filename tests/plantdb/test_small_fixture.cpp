// The small fixed fixture that statement tests build on.

#include "PlantTestSupport.h"

#include <QTemporaryDir>

using namespace plantdb_test;
namespace plantdb = tavro::plantdb;

TEST(SmallFixture, LoadsAndHasItsCases)
{
    QTemporaryDir dir;
    auto connection = openDatabase(dir.filePath(QStringLiteral("fixture.db")));
    plantdb::createSchema(*connection);
    plantdb::buildSmallFixture(*connection);

    for (const PlantCase& c : plantCases()) {
        if (c.inSmallFixture) {
            EXPECT_GT(count(*connection, caseSql(c, QDate(2026, 11, 1), QDate(2026, 11, 30))), 0) << c.name;
        }
    }

    // Company 3 is hidden from the demo user only.
    EXPECT_EQ(count(*connection, QStringLiteral("SELECT COUNT(*) FROM TAVRO.EMPRESAS_PERMITIDAS")), 2);
    connection->setUser(plantdb::supervisorUser());
    EXPECT_EQ(count(*connection, QStringLiteral("SELECT COUNT(*) FROM TAVRO.EMPRESAS_PERMITIDAS")), 3);
}
