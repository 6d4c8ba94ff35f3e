#pragma once

#include "platform/report/PageModel.h"
#include "platform/types/Errors.h"

#include <QString>

#include <memory>

// The page archive: a file of our own that keeps a filled report's pages so
// that they can be viewed and printed again later.
//
// Layout (little-endian): the magic "TAVRORAF", the format version (16 bits)
// and flags (16 bits); the document description with its length and CRC-32;
// one record per page ("PAGE", length, CRC-32, the compressed page); and a
// trailer ("END.", the page count, CRC-32 of the page records' CRCs).
namespace tavro::exporting {
class OutputFile;
}

namespace tavro::report {

class ArchiveError : public db::Error {
public:
    using db::Error::Error;
};

inline constexpr quint16 kArchiveFormatVersion = 1;

// Writes pages as they arrive; the file appears complete or not at all.
class ArchiveWriter : public PageSink {
public:
    explicit ArchiveWriter(QString fileName);
    ~ArchiveWriter() override;

    void begin(const DocumentInfo& document) override;
    void addPage(const Page& page) override;
    void end() override;

    // For pages already encoded (a model's records).
    void addRecord(const QByteArray& record);

private:
    void fail();

    QString m_fileName;
    std::unique_ptr<exporting::OutputFile> m_file;
    QByteArray m_crcs;
    quint32 m_pages = 0;
};

// Pages `first` to `last` (1-based, inclusive; 0 for the ends) of a model.
void writeArchive(const PageModel& model, const QString& fileName, int first = 0, int last = 0,
                  const PageProgress& progress = {});
// Throws ArchiveError, worded for the user, for a missing, foreign,
// newer or damaged file.
PageModel readArchive(const QString& fileName);

quint32 crc32(const char* data, qsizetype size, quint32 crc = 0);

} // namespace tavro::report
