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
