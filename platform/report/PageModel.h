#pragma once

#include "platform/report/ReportDefinition.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

#include <vector>

QT_BEGIN_NAMESPACE
class QDataStream;
QT_END_NAMESPACE

// The filled report: device-independent pages, each a list of positioned
// drawing commands in millimetres from the paper's top-left corner. One
// painting code shows it on the screen, the printer and in a PDF.
namespace tavro::report {

// Called after each page filled, printed or written, with its number; it may
// end the work by throwing, which leaves no file behind.
using PageProgress = std::function<void(int page)>;

struct DrawCommand {
    enum class Kind : quint8 { Text, Line, Rect };

    Kind kind = Kind::Text;
    // Text and Rect: the box. Line: from topLeft() to bottomRight().
    QRectF rect;
    // Text: one line, already wrapped and measured by the engine.
    QString text;
    TextStyle font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool clip = false;         // the text is wider than its box
    // Line and Rect.
    double penWidth = 0.0;     // mm; 0: no outline
    QColor penColor = QColor(Qt::black);
    QColor brushColor;         // invalid: not filled

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct Page {
    int number = 0;  // runs through the report from 1
    QSizeF size;     // mm, as printed
    std::vector<DrawCommand> commands;

    friend bool operator==(const Page&, const Page&) = default;
};

struct DocumentInfo {
    QString title;   // the report's name
    QString jobName = QStringLiteral("Report");
    QString paperName = QStringLiteral("A4");
    QSizeF paperSize; // mm, portrait
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString printerName;
    int copies = 1;
    bool collate = true;

    QSizeF pageSize() const; // orientation applied
    static DocumentInfo fromSetup(const QString& title, const PageSetup& setup);

    friend bool operator==(const DocumentInfo&, const DocumentInfo&) = default;
};

// Receives pages as the engine finishes them.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void begin(const DocumentInfo& document) { (void)document; }
    virtual void addPage(const Page& page) = 0;
    virtual void end() {}
};

// Pages held in memory, each kept compressed and unpacked when asked for,
// so that a long report stays small while it is viewed.
class PageModel : public PageSink {
public:
    DocumentInfo document;

    int pageCount() const { return static_cast<int>(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    Page page(int index) const; // 0-based; throws when out of range
    void clear() { m_records.clear(); }

    void begin(const DocumentInfo& info) override;
    void addPage(const Page& page) override;

    // The stored form of one page, as the page archive holds it.
    const QByteArray& record(int index) const { return m_records.at(index); }
    void addRecord(QByteArray record) { m_records.push_back(std::move(record)); }

    static QByteArray encodePage(const Page& page);
    // Returns false when the bytes are not a well-formed page.
    static bool decodePage(const QByteArray& record, Page& page);

private:
    std::vector<QByteArray> m_records;
};

void writeDocumentInfo(QDataStream& out, const DocumentInfo& info);
bool readDocumentInfo(QDataStream& in, DocumentInfo& info);

} // namespace tavro::report
