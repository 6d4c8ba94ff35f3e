#include "platform/report/PagePainter.h"

#include "platform/report/ReportFonts.h"

#include <QPainter>

#include <utility>
#include <vector>

namespace tavro::report {

namespace {

QPointF scaled(const QPointF& p)
{
    return p * kFontUnitsPerMm;
}

QRectF scaled(const QRectF& r)
{
    return QRectF(r.x() * kFontUnitsPerMm, r.y() * kFontUnitsPerMm,
                  r.width() * kFontUnitsPerMm, r.height() * kFontUnitsPerMm);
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

    for (const DrawCommand& c : page.commands) {
        switch (c.kind) {
        case DrawCommand::Kind::Text: {
            painter.setFont(fontFor(c.font));
            painter.setPen(c.font.color);
            const QRectF r = scaled(c.rect);
            const int flags = int(c.alignment) | Qt::TextSingleLine | Qt::TextDontClip;
            if (c.clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawText(r, flags, c.text);
                painter.restore();
            } else {
                painter.drawText(r, flags, c.text);
            }
            break;
        }
        case DrawCommand::Kind::Line:
            if (c.penWidth <= 0.0)
                break;
            painter.setPen(penFor(c.penColor, c.penWidth));
            painter.drawLine(scaled(c.rect.topLeft()), scaled(c.rect.bottomRight()));
            break;
        case DrawCommand::Kind::Rect:
            painter.setPen(c.penWidth > 0.0 ? penFor(c.penColor, c.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(c.brushColor.isValid() ? QBrush(c.brushColor) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(c.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

} // namespace tavro::report
