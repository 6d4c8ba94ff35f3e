#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/ReportDefinition.h"

#include <functional>

namespace tavro::report {

// Fills a report into pages. It reads the rows of the report's query once,
// first to last, keeps the running sums of each group level and only the
// page being filled, and hands each finished page to a sink.
//
// The query: a closed one is opened (in whatever mode its owner chose; a
// unidirectional query keeps memory flat); an open one is read by position
// without moving its current row, so that a grid showing it is left alone;
// an open unidirectional one is reopened when it has moved past its first row.
class ReportEngine {
public:
    explicit ReportEngine(Report& report);

    // Called after each finished page with its number.
    void setProgress(std::function<void(int page)> progress) { m_progress = std::move(progress); }

    void run(PageSink& sink);
    // The whole report held in memory.
    PageModel generate();

    int pageCount() const { return m_pageCount; }

private:
    Report& m_report;
    std::function<void(int)> m_progress;
    int m_pageCount = 0;
};

} // namespace tavro::report
