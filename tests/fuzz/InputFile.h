#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// One file in a folder of its own that each input is written to, for the
// readers that take a file name.
class InputFile {
public:
    explicit InputFile(const QString& name) : m_path(m_dir.filePath(name)) {}

    const QString& path() const { return m_path; }

    bool write(const uint8_t* data, size_t size) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
