#pragma once

#include "platform/report/PageModel.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace tavro::report {

class Report;

// Shows a filled report one page at a time, with zoom and scrolling: the
// page in the window colour on a button-shadow grey ground, 30 pixels from
// the edges.
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    static constexpr int kPageMargin = 30; // pixels around the page

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report the viewer fills and prints; not owned.
    void setReport(Report* report);
    Report* report() const { return m_report; }
    // Fills the report into the viewer (its start-of-report hook runs) and
    // shows the first page. Failures propagate to the caller.
    void generate();
    // Pages filled elsewhere, such as a page archive read back.
    void setPageModel(PageModel model);
    const PageModel& pageModel() const { return m_model; }
    void clear();

    int pageCount() const { return m_model.pageCount(); }
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    // Goes to a page; numbers outside the report go to its first or last
    // page, and pageChanged tells the page actually shown.
    void gotoPage(int page);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The stored percentage; setting it switches to the percentage mode.
    int zoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percent);
    // Pixels per millimetre of the page as shown now.
    double dotsPerMm() const;

    QString status() const { return m_status; }

    // Scrolling, a step being the scroll bar's single step.
    void scrollBySteps(int horizontal, int vertical);
    void scrollToTop();
    void scrollToBottom();
    bool isAtTop() const;
    bool isAtBottom() const;

    // The print dialog; the report is filled again for the output. Returns
    // false when the user cancelled.
    bool print();

    // The page as shown, for pictures of the viewer.
    QImage renderCurrentPage() const;

signals:
    void pageChanged(int page);
    void statusChanged(const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double unboundedDotsPerMm() const; // the zoom as set, before the picture's bound
    void setStatus(const QString& status);
    void showPage(int page);
    void updateScrollBars();
    void invalidate();
    QSize pagePixelSize() const;
    QSizeF currentPageSizeMm() const;
    void pageStatus();

    Report* m_report = nullptr;
    PageModel m_model;
    int m_page = 0;
    Page m_shown; // the current page, unpacked
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    QString m_status;
    mutable QImage m_cache;
};

} // namespace tavro::report
