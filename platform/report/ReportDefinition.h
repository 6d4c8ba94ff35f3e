#pragma once

#include "platform/types/DateTime.h"
#include "platform/types/Variant.h"

#include <QColor>
#include <QHash>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <deque>
#include <functional>

namespace tavro::db {
class Query;
}

// A banded report described as data. Every length is in millimetres; x runs
// from the left margin, y from the top of the element's band.
namespace tavro::report {

class Band;
class Report;

struct TextStyle {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = QColor(Qt::black);

    // Painting and measuring look styles up for every text: the family, the
    // same in most styles of a report, is compared last.
    friend bool operator==(const TextStyle& a, const TextStyle& b)
    {
        return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
            && a.color == b.color && a.family == b.family;
    }
};

struct PageSetup {
    QString paperName = QStringLiteral("A4");
    // Paper as it stands in portrait; landscape turns it.
    double paperWidth = 210.079;
    double paperHeight = 296.863;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginTop = 6.35;
    double marginLeft = 6.35;
    double marginRight = 6.35;
    double marginBottom = 19.05;
    QString printerName; // empty: the default printer
    QString paperBin;    // empty: the default bin
    int copies = 1;
    bool collate = true;
    bool duplex = false;
    QString jobName = QStringLiteral("Report");

    double pageWidth() const;  // as printed, orientation applied
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

// Where the print dialog may send a report besides the printer. File names
// may start with the macro "($MyDocuments)", the user's Documents folder.
struct OutputOptions {
    bool allowPrintToFile = true;
    bool allowPrintToArchive = true;
    QString fileFormat = QStringLiteral("PDF");
    QString pdfFileName = QStringLiteral("($MyDocuments)Report.pdf");
    QString archiveFileName = QStringLiteral("($MyDocuments)ReportArchive.raf");
    bool openFileAfterPrint = false;
    bool allowEmail = false;
    bool pdfEmbedFontSubsets = true;
    int pdfImageCompressionLevel = 25;
};

// The file name with "($MyDocuments)" replaced by the Documents folder.
QString expandPathMacros(const QString& fileName);

enum class ElementKind {
    Label,       // fixed text, never cut: it may run past its box
    FieldText,   // a column of the current row, cut at its box unless it wraps
    Sum,         // running sum of a column over its group or the report
    Variable,    // a value a band hook sets when the band prints
    SystemValue, // page number, print date
    Rule,        // a line
    Box,         // a rectangle, outlined and/or filled
};

enum class SystemValue { PageNumber, PrintDate, PrintDateTime };

enum class RuleOrientation { Horizontal, Vertical };

struct Element {
    QString name;
    ElementKind kind = ElementKind::Label;
    QRectF rect; // mm: x from the left margin, y from the band's top
    bool visible = true;

    // Texts.
    TextStyle font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QString text;          // Label
    QString column;        // FieldText, Sum
    // Sum: when set, each row adds column × weightColumn (for weighted averages).
    QString weightColumn;
    // Number pattern ("#,0.000;-#,0.000") or date format; empty for a field
    // means the query field's own display format.
    QString displayFormat;
    // Sum: the group whose start resets it. Empty: the group of the band it
    // sits in (header or footer), or the whole report elsewhere.
    QString resetGroup;
    SystemValue system = SystemValue::PageNumber;
    bool wordWrap = false;      // wraps at word boundaries; the band grows to hold it
    bool blankWhenZero = false; // a zero prints as "0,000", not blank, unless set

    // Rules and boxes.
    RuleOrientation orientation = RuleOrientation::Horizontal;
    double penWidth = 0.26; // mm; 0 draws no outline
    QColor penColor = QColor(Qt::black);
    QColor fillColor;       // invalid: not filled
};

// Arial in `points`, as the suite's reports write all their text.
TextStyle arial(double points, bool bold = false, bool italic = false);

// Element factories, for readable report layouts.
Element label(const QString& name, const QRectF& rect, const QString& text,
              const TextStyle& font = {}, Qt::Alignment alignment = Qt::AlignLeft);
Element fieldText(const QString& name, const QRectF& rect, const QString& column,
                  const TextStyle& font = {}, Qt::Alignment alignment = Qt::AlignLeft,
                  const QString& displayFormat = {});
Element sum(const QString& name, const QRectF& rect, const QString& column,
            const QString& displayFormat, const TextStyle& font = {},
            Qt::Alignment alignment = Qt::AlignRight);
Element variable(const QString& name, const QRectF& rect, const QString& displayFormat,
                 const TextStyle& font = {}, Qt::Alignment alignment = Qt::AlignRight);
Element systemValue(const QString& name, const QRectF& rect, SystemValue value,
                    const TextStyle& font = {}, Qt::Alignment alignment = Qt::AlignLeft);
// A horizontal rule `length` long whose top edge is at (x, y).
Element hRule(const QString& name, double x, double y, double length, double penWidth = 0.26);
Element vRule(const QString& name, double x, double y, double length, double penWidth = 0.26);
Element box(const QString& name, const QRectF& rect, double penWidth = 0.26,
            const QColor& fill = QColor());
// A filled bar without outline, light grey unless told.
Element shadedBar(const QString& name, const QRectF& rect,
                  const QColor& fill = QColor(0xD9, 0xD9, 0xD9));

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// What a band hook sees when its band is about to print.
class BandContext {
public:
    BandContext(Report& report, Band& band, int pageNumber,
                std::function<db::Variant(const QString&)> rowValue,
                QHash<const Element*, db::Variant>& elementValues)
        : m_report(report), m_band(band), m_page(pageNumber), m_rowValue(std::move(rowValue)),
          m_elementValues(elementValues) {}

    Report& report() { return m_report; }
    Band& band() { return m_band; }
    int pageNumber() const { return m_page; }
    // A column of the row the band belongs to: for a group footer the last
    // row of the group. Only columns the report prints or groups on.
    db::Variant value(const QString& column) const { return m_rowValue(column); }
    // What one of the band's sums or variables holds in this fill: the sums
    // are kept by the fill, not by the report, so that a report can be
    // filled again or by two fills at once.
    db::Variant elementValue(const QString& elementName) const;
    void setElementValue(const QString& elementName, db::Variant value);

private:
    Report& m_report;
    Band& m_band;
    int m_page;
    std::function<db::Variant(const QString&)> m_rowValue;
    QHash<const Element*, db::Variant>& m_elementValues;
};

using BandHook = std::function<void(BandContext&)>;

class Band {
public:
    explicit Band(BandKind kind = BandKind::Detail, QString name = {})
        : name(std::move(name)), m_kind(kind) {}

    QString name;
    double height = 0.0; // mm; grows with wrapped texts
    bool visible = true;
    BandHook beforePrint;

    BandKind kind() const { return m_kind; }
    // Elements keep their addresses while others are added.
    Element& add(Element element);
    Element* find(const QString& elementName);
    Element& element(const QString& elementName); // throws when absent
    std::deque<Element>& elements() { return m_elements; }
    const std::deque<Element>& elements() const { return m_elements; }

private:
    BandKind m_kind;
    std::deque<Element> m_elements;
};

struct Group {
    explicit Group(QString name = {}, QString breakColumn = {})
        : name(std::move(name)), breakColumn(std::move(breakColumn)),
          header(BandKind::GroupHeader), footer(BandKind::GroupFooter) {}

    QString name;
    // Breaks when this column differs from the previous row's; two nulls are equal.
    QString breakColumn;
    Band header;
    Band footer;
    bool newPage = false;               // each group after the first starts a page
    bool reprintHeaderOnNewPage = true; // at the top of each page it continues on
};

class Report {
public:
    Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    QString title; // what a reader calls it, for the PDF's title
    QString documentTitle() const { return title.isEmpty() ? name : title; }
    PageSetup page;
    OutputOptions output;
    db::Query* query = nullptr; // the rows, read first to last; not owned

    Band pageHeader;
    Band detail;
    Band summary;
    Band pageFooter;

    // Runs at the start of every generation, before the first row is read.
    std::function<void(Report&)> beforePrint;
    // The print date; the computer's clock when empty.
    std::function<db::DateTime()> clock;

    // Groups nest in the order they are added: outermost first.
    Group& addGroup(const QString& name, const QString& breakColumn);
    std::deque<Group>& groups() { return m_groups; }
    const std::deque<Group>& groups() const { return m_groups; }
    Group& group(const QString& name); // throws when absent
    Band* findBand(const QString& bandName);
    Element* findElement(const QString& elementName);
    Element& element(const QString& elementName); // throws when absent

    // Every band, page header first, in printing order of kind.
    std::vector<Band*> bands();

private:
    std::deque<Group> m_groups;
};

} // namespace tavro::report
