// A list of 100,000 rows written to a workbook with memory that does not grow
// with the rows: the rows are read from the grid one at a time and go to disk
// as they are written. Measured as the rise of the process's peak resident
// size during each export (Linux resets the peak on request), so the result
// does not depend on timing.

#include "XlsxBook.h"
#include "tests/db/TestDatabase.h"

#include "platform/types/DateTime.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::ui;

namespace {

constexpr int kRows = 100000;

qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

TEST(ExportMemory, HundredThousandRowsWithoutGrowingWithTheRows)
{
    if (!resetPeak() || statusKb("VmHWM:") < 0)
        GTEST_SKIP() << "the peak resident size cannot be reset here";

    TestDatabase database;
    auto& c = database.connection();
    c.execute(QStringLiteral("CREATE TABLE TAVRO_PCP.GRANDE (ID NUMBER(10) PRIMARY KEY, DATA DATE, "
                             "CODIGO_PRODUTO NUMBER(6), DESCRICAO VARCHAR2(60), PESO NUMBER(12,3), QUANTIDADE NUMBER(6))"),
              {});
    c.transaction([&] {
        const QString insert = QStringLiteral("INSERT INTO TAVRO_PCP.GRANDE VALUES (:ID, :DATA, :P, :D, :PESO, :Q)");
        const double start = db::DateTime::fromDate(2026, 1, 1).days();
        for (int i = 1; i <= kRows; ++i) {
            c.execute(insert, {{QStringLiteral("ID"), db::Variant::fromInt32(i)},
                               {QStringLiteral("DATA"), db::Variant::fromDateTime(db::DateTime(start + i % 365))},
                               {QStringLiteral("P"), db::Variant::fromInt32(100 + i % 500)},
                               {QStringLiteral("D"), db::Variant::fromString(QStringLiteral("PICANHA CX %1").arg(i))},
                               {QStringLiteral("PESO"), db::Variant::fromDouble(10.0 + (i % 997) * 0.125)},
                               {QStringLiteral("Q"), db::Variant::fromInt32(1 + i % 7)}});
        }
    });

    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral("SELECT ID, DATA, CODIGO_PRODUTO, DESCRICAO, PESO, QUANTIDADE FROM TAVRO_PCP.GRANDE"));
    query.sql().add(QStringLiteral("WHERE ID <= :LIMITE ORDER BY ID"));
    DataGrid grid;
    grid.addColumn({.fieldName = "DATA", .caption = "Data"});
    grid.addColumn({.fieldName = "CODIGO_PRODUTO", .caption = "Produto"});
    grid.addColumn({.fieldName = "DESCRICAO", .caption = "Descrição"});
    grid.addColumn({.fieldName = "PESO", .caption = "Peso", .displayFormat = "#,0.000",
                    .footer = {DataGridSummary::Sum, "#,0.000"}});
    grid.addColumn({.fieldName = "QUANTIDADE", .caption = "Quantidade", .footer = {DataGridSummary::Sum, "#,0"}});
    grid.setFooterVisible(true);
    grid.setQuery(&query);

    QTemporaryDir dir;
    // The rise of the peak over what the process held before the export.
    auto exportRise = [&](int rows) {
        query.close();
        query.paramByName(QStringLiteral("LIMITE")).setAsInteger(rows);
        query.open(); // the grid's footer reads the whole list
        const QString path = dir.filePath(QStringLiteral("grande%1.xlsx").arg(rows));
        EXPECT_TRUE(resetPeak());
        const qint64 before = statusKb("VmRSS:");
        exportGrid(grid, path, ExportFormat::Xlsx, {QStringLiteral("Grande"), {}}, QStringLiteral("Grande"));
        const qint64 rise = statusKb("VmHWM:") - before;
        return std::pair{rise, path};
    };

    exportRise(100); // the library's own first-use allocations
    const auto [small, smallPath] = exportRise(kRows / 10);
    const auto [large, largePath] = exportRise(kRows);

    RecordProperty("peak_rise_kb_10000_rows", int(small));
    RecordProperty("peak_rise_kb_100000_rows", int(large));
    // A second copy of 90,000 more rows would take tens of megabytes.
    EXPECT_LT(large, small + 4 * 1024) << "peak rise: " << small << " kB for " << kRows / 10 << " rows, " << large
                                       << " kB for " << kRows;
    EXPECT_LT(large, 16 * 1024);

    // And the workbook holds them all, with the grid's footer.
    export_test::XlsxBook book(largePath);
    const int firstRow = 3;
    EXPECT_EQ(book.rows.lastKey(), firstRow + kRows);
    EXPECT_DOUBLE_EQ(book.number(firstRow + kRows - 1, 1), 100 + kRows % 500);
    EXPECT_NEAR(book.number(firstRow + kRows, 3), grid.footerValue(3), 1e-6);
}

} // namespace
