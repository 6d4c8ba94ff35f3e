// Oracle statements from the fuzzer through the lexer, parser and translator,
// then run on an in-memory plant with the small fixture: any failure must be
// an ORA error, never a crash, a hang or undefined behaviour.

#include "host/plantdb/PlantDb.h"
#include "platform/db/Backend.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/types/Errors.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>

using tavro::db::sqlite::EmbeddedConnection;

namespace {

EmbeddedConnection* g_plant = nullptr;
int g_budget = 0;

// A statement may read the fixture many times over, not forever.
int stepBudget(void*)
{
    return --g_budget < 0 ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: at exit Qt has already torn down what it would need.
    new QCoreApplication(*argc, *argv);
    tavro::plantdb::registerEmbeddedPlant();
    EmbeddedConnection::Options options;
    options.path = QStringLiteral(":memory:");
    options.user = QStringLiteral("DEMO");
    options.create = true;
    static std::unique_ptr<EmbeddedConnection> plant = EmbeddedConnection::open(options);
    tavro::plantdb::createSchema(*plant);
    tavro::plantdb::buildSmallFixture(*plant);
    sqlite3_progress_handler(plant->handle(), 1000, stepBudget, nullptr);
    g_plant = plant.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    g_budget = 20000;
    try {
        if (g_plant->returnsRows(sql)) {
            std::unique_ptr<tavro::db::BackendCursor> cursor = g_plant->openCursor(sql, {});
            for (int rows = 0; rows < 1000 && cursor->next(); ++rows) {
                for (int c = 0; c < cursor->columnCount(); ++c)
                    (void)cursor->cellText(c);
            }
        } else {
            g_plant->execute(sql, {});
        }
    } catch (const tavro::db::Error&) {
    }
    return 0;
}
