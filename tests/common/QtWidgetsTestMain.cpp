// The entry point of the test programs that build widgets, paint or measure
// text: they need a QApplication before anything else, as the host has one,
// and reach plant database files as the programs do.

#include "host/plantdb/PlantDb.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Windows remember choices in the user's settings folder: each test starts
// as a user who has none, and the real user's files are never touched.
class FreshUserSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshUserSettings(QString folder) : m_folder(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }

private:
    QString m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userSettings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userSettings.path()));
    QApplication app(argc, argv);
    tavro::plantdb::registerEmbeddedPlant();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserSettings(userSettings.path()));
    return RUN_ALL_TESTS();
}
