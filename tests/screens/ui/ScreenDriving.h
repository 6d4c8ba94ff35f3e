/*
 * Reads a list into text rows that tests can compare, and fills date fields through real mouse and
 * key events.
 */
#pragma once

#include "platform/db/Query.h"
#include "platform/ui/DateEdit.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace screens_test {

// Every value of every row, as the list holds them.
inline QStringList rowsOf(tavro::db::Query& query)
{
    QStringList rows;
    // A closed list gives the same empty result as one without rows; check isActive() to tell them
    // apart.
    if (!query.isActive())
        return rows;
    const int count = query.recordCount();
    for (int r = 0; r < count; ++r) {
        QStringList values;
        for (int c = 0; c < query.fieldCount(); ++c)
            values << query.displayTextAt(r, c);
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline void typeDate(tavro::ui::DateEdit* edit, const QString& digits)
{
    QLineEdit* line = edit->lineEdit();
    QTest::mouseClick(line, Qt::LeftButton);
    // The click may leave the cursor mid-field; digits must start at the first position.
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClicks(line, digits);
}

} // namespace screens_test
