// The programs against the database server: a connection string where a
// file would go, logging on as the settings' user.

#include "tests/odbc/PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramsOnTheServer, TavroBatchIsRefusedAWrongPasswordWithTheServersWordsAndNeverShowsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString password = QStringLiteral("senha-errada-7431");
    const QString settings = dir.filePath(QStringLiteral("tavro.ini"));
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[database]\nuser=%1\npassword=%2\n").arg(pgtest::adminUser(), password).toUtf8());
    ini.close();

    // The site's settings come from the test's file only.
    const pgtest::ProgramRun run = pgtest::runProgram(
        QStringLiteral(TAVRO_BATCH_PROGRAM),
        {"--database", pgtest::connectionString(), "--settings", settings, "--tab", "entrada", "--from", "01/11/2026",
         "--to", "30/11/2026", "--csv", dir.filePath(QStringLiteral("out.csv"))});
    const QString& err = run.output;
    EXPECT_EQ(run.exitCode, 1) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("ORA-01017"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("password authentication failed"))) << qPrintable(err);
    EXPECT_FALSE(err.contains(password)) << qPrintable(err);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));
    // Nor does the server's log hold it: it went to the server only as the
    // logon's answer to its challenge.
    QFile log(QDir(qEnvironmentVariable("TAVRO_PG_TEST_DIR")).filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("password authentication failed")) << "the refusal is the server's";
    EXPECT_FALSE(logged.contains(password.toUtf8()));
}

// An empty password in the settings is refused before the driver could use
// one of its own finding (PGPASSWORD, ~/.pgpass): the user's by the programs
// that read lists, the administrator's by the one that writes the plant.
TEST(ProgramsOnTheServer, AnEmptyPasswordIsRefusedWithAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* program;
        QStringList arguments;
        QMap<QString, QString> settings;
        const char* setting;
    } cases[] = {
        {TAVRO_BATCH_PROGRAM,
         {"--database", pgtest::connectionString(), "--tab", "entrada", "--from", "01/11/2026", "--to", "30/11/2026",
          "--csv", dir.filePath(QStringLiteral("out.csv"))},
         {{QStringLiteral("TAVRO_DATABASE_USER"), pgtest::adminUser()},
          {QStringLiteral("TAVRO_DATABASE_PASSWORD"), QString()},
          {QStringLiteral("PGPASSWORD"), pgtest::adminPassword()}},
         "database/password"},
        {TAVRO_PLANTDB_PROGRAM,
         {"users", pgtest::connectionString()},
         {{QStringLiteral("TAVRO_DATABASE_ADMIN_USER"), pgtest::adminUser()},
          {QStringLiteral("TAVRO_DATABASE_ADMIN_PASSWORD"), QString()},
          {QStringLiteral("PGPASSWORD"), pgtest::adminPassword()}},
         "database/admin_password"},
    };
    for (const auto& c : cases) {
        const pgtest::ProgramRun run = pgtest::runProgram(QString::fromUtf8(c.program), c.arguments, c.settings);
        EXPECT_EQ(run.exitCode, 1) << c.program << ": " << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("ORA-01005: null password given; logon denied")))
            << c.program << ": " << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.setting))) << c.program << ": " << qPrintable(run.output);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.csv"))));
}
