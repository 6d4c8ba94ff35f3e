#include "platform/report/PagePainter.h"

#include "platform/report/ReportFonts.h"

#include <QPainter>

#include <optional>
#include <utility>
#include <vector>

namespace tavro::report {

namespace {

QPointF scaled(const QPointF& p)
{
    return p * kFontUnitsPerMm;
}

// Qt's layout of a line in a box, which a computed point matches, sets a
// line holding glyphs of a fallback font by that font's ascent, and control
// characters as blanks: texts beyond Latin-1 keep the box layout.
bool paintsAtOrigin(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u > 0xff)
            return false;
    }
    return true;
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Work in the fonts' unit, hundredths of a millimetre.
    const double factor = dotsPerMm / kFontUnitsPerMm;
    painter.scale(factor, factor);

    std::vector<std::pair<TextStyle, QFont>> fonts;
    auto fontFor = [&](const TextStyle& style) -> const QFont& {
        for (const auto& f : fonts) {
            if (f.first == style)
                return f.second;
        }
        fonts.emplace_back(style, reportFont(style));
        return fonts.back().second;
    };
    // Hairlines stay visible at small zooms.
    auto penFor = [&](const QColor& color, double widthMm) {
        if (widthMm * dotsPerMm < 1.0)
            return QPen(color, 0.0); // cosmetic: one device pixel
        QPen pen(color, widthMm * kFontUnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };

    // Setting a font or a pen costs more than most texts: only on a change.
    const TextStyle* fontStyle = nullptr;
    std::optional<QColor> textPen;
    for (const DrawCommand& c : page.commands) {
        switch (c.kind) {
        case DrawCommand::Kind::Text: {
            if (!fontStyle || !(*fontStyle == c.font)) {
                painter.setFont(fontFor(c.font));
                fontStyle = &c.font;
            }
            if (textPen != c.font.color) {
                painter.setPen(c.font.color);
                textPen = c.font.color;
            }
            const QRectF r = toFontUnits(c.rect);
            if (c.clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
            }
            if (paintsAtOrigin(c.text))
                painter.drawText(textOrigin(c.text, c.font, r, c.alignment), c.text);
            else
                painter.drawText(r, int(c.alignment) | Qt::TextSingleLine | Qt::TextDontClip, c.text);
            if (c.clip)
                painter.restore();
            break;
        }
        case DrawCommand::Kind::Line:
            if (c.penWidth <= 0.0)
                break;
            painter.setPen(penFor(c.penColor, c.penWidth));
            textPen.reset();
            painter.drawLine(scaled(c.rect.topLeft()), scaled(c.rect.bottomRight()));
            break;
        case DrawCommand::Kind::Rect:
            painter.setPen(c.penWidth > 0.0 ? penFor(c.penColor, c.penWidth) : QPen(Qt::NoPen));
            textPen.reset();
            painter.setBrush(c.brushColor.isValid() ? QBrush(c.brushColor) : QBrush(Qt::NoBrush));
            painter.drawRect(toFontUnits(c.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

} // namespace tavro::report
