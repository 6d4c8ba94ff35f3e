#pragma once

#include "tests/db/TestDatabase.h"

#include "host/plantdb/PlantDb.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTableView>
#include <QTimer>

#include "platform/ui/ToolBar.h"

#include <gtest/gtest.h>

#include <functional>

// Shows nothing by itself: runs `steps` once the dialog's modal loop is up,
// then closes it by Cancel if the steps left it open, so that a failing
// test never hangs.
inline void whenShown(QDialog* dialog, std::function<void()> steps)
{
    QTimer::singleShot(0, dialog, [dialog, steps] {
        if (!dialog->isVisible()) {
            ADD_FAILURE() << "the dialog was not shown";
            return;
        }
        QApplication::setActiveWindow(dialog);
        (void)QTest::qWaitForWindowActive(dialog);
        steps();
        if (dialog->isVisible())
            dialog->reject();
    });
}

inline void clickTitle(tavro::ui::DataGrid* grid, int column)
{
    QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, {}, grid->headerRect(column).center());
}

inline void doubleClickRow(tavro::ui::DataGrid* grid, int row, int column = 0)
{
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, column).center());
}

// The texts of one grid column, row by row, once the grid has read the rows
// that come into view.
inline QStringList columnTexts(tavro::ui::DataGrid* grid, int column)
{
    QCoreApplication::processEvents();
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << grid->cellText(grid->recordAt(r), column);
    return texts;
}

// Texts of a grid that its columns would cut: the cells of the rows in view
// and the footer figures, as "column: text".
inline QStringList cutTexts(tavro::ui::DataGrid* grid)
{
    QStringList cut;
    const QFontMetrics cells = grid->view()->fontMetrics();
    const QFontMetrics footer = grid->footer()->fontMetrics();
    const int first = qMax(0, grid->view()->rowAt(0));
    int last = grid->view()->rowAt(grid->viewport()->height() - 1);
    if (last < 0)
        last = grid->rowCount() - 1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->isColumnShown(c) || grid->column(c).checkBox)
            continue;
        const int width = grid->columnWidth(c);
        auto check = [&](const QString& text, int advance, int padding) {
            if (advance + padding > width)
                cut << grid->column(c).fieldName + QStringLiteral(": ") + text;
        };
        for (int row = first; row <= last; ++row) {
            const int record = grid->recordAt(row);
            if (record >= 0)
                check(grid->cellText(record, c), cells.horizontalAdvance(grid->cellText(record, c)), 6);
        }
        if (grid->isFooterVisible())
            check(grid->footerText(c), footer.horizontalAdvance(grid->footerText(c)), 10);
    }
    return cut;
}

// Pictures of the dialogs, for looking at them; outside the repository.
inline void saveShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("TAVRO_SHOTS") ? qEnvironmentVariable("TAVRO_SHOTS")
                                                                  : QDir::tempPath() + QStringLiteral("/shots/dialogs");
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The plant's schema and small fixture, connected as DEMO.
class PlantDatabase : public TestDatabase {
public:
    PlantDatabase() : TestDatabase(QStringLiteral("DEMO"))
    {
        tavro::plantdb::createSchema(connection());
        tavro::plantdb::buildSmallFixture(connection());
    }
};
