#pragma once

#include "platform/report/PageModel.h"

#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QPainter;
class QPdfWriter;
QT_END_NAMESPACE

namespace tavro::exporting {
class OutputFile;
}

namespace tavro::report {

// Writes pages into a PDF file as they arrive; the fonts used are embedded
// as subsets. Throws db::Error when the file cannot be written; the file
// appears complete at end() or not at all.
class PdfRenderer : public PageSink {
public:
    explicit PdfRenderer(QString fileName);
    ~PdfRenderer() override;

    void begin(const DocumentInfo& document) override;
    void addPage(const Page& page) override;
    void end() override;

    int pagesWritten() const { return m_pages; }

private:
    QString m_fileName;
    std::unique_ptr<exporting::OutputFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// Fills `report` straight into a PDF file, one page at a time.
int exportPdf(Report& report, const QString& fileName, const PageProgress& progress = {});
// Pages `first` to `last` (1-based, inclusive; 0 for the ends) of a model.
void writePdf(const PageModel& model, const QString& fileName, int first = 0, int last = 0,
              const PageProgress& progress = {});

} // namespace tavro::report
