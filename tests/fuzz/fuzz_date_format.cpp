// TO_CHAR and TO_DATE format models: the first line is the model, the rest
// the text to read; the day written is also formatted back.

#include "platform/db/oracle/OracleFormat.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace tavro::db::oracle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4000)
        return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString model = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? QString() : input.mid(split + 1);
    QString error;
    const std::optional<double> day = parseOracleDate(text, model, QDate(2026, 11, 15), &error);
    (void)formatOracleDate(day.value_or(2461360.25), model, &error);
    (void)truncOracleDate(day.value_or(2461360.25), model, &error);
    (void)roundOracleDate(day.value_or(2461360.25), model, &error);
    return 0;
}
