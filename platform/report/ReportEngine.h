#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/ReportDefinition.h"

#include <functional>

namespace tavro::report {

class ReportDataSource;

// Fills a report into pages. It reads the rows once, first to last, keeps the
// running sums of each group level and only the page being filled, and hands
// each finished page to a sink. The rows are the report's query's (see
// QueryDataSource for how a query is read) unless a data source is set.
class ReportEngine {
public:
    explicit ReportEngine(Report& report);

    // Called after each finished page with its number.
    void setProgress(std::function<void(int page)> progress) { m_progress = std::move(progress); }
    // Rows from `source` (not owned) instead of the report's query.
    void setDataSource(ReportDataSource* source) { m_source = source; }

    void run(PageSink& sink);
    // The whole report held in memory.
    PageModel generate();

    int pageCount() const { return m_pageCount; }

private:
    Report& m_report;
    std::function<void(int)> m_progress;
    ReportDataSource* m_source = nullptr;
    int m_pageCount = 0;
};

} // namespace tavro::report
