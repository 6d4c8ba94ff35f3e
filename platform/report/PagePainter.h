#pragma once

#include "platform/report/PageModel.h"

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace tavro::report {

// Paints one page with its top-left corner at the painter's origin, at
// `dotsPerMm` device pixels per millimetre. The screen, the printer and PDF
// files all go through here.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

} // namespace tavro::report
