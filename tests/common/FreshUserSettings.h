#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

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
