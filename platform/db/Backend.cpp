/*
 * Keeps one list of backend kinds for the whole program, which registration fills and server
 * lookup walks in order, and reads values out of parameter lists.
 */
#include "platform/db/Backend.h"

#include <algorithm>

namespace tavro::db {

namespace {

std::vector<BackendKind>& kinds()
{
    // Built on first use, so registering from another file's static initializer works.
    static std::vector<BackendKind> list;
    return list;
}

} // namespace

void registerBackend(BackendKind kind)
{
    auto& list = kinds();
    auto same = std::find_if(list.begin(), list.end(), [&](const BackendKind& k) {
        return k.name.compare(kind.name, Qt::CaseInsensitive) == 0;
    });
    // Replacing in place keeps the kind's position, and so its precedence in backendFor.
    if (same != list.end())
        *same = std::move(kind);
    else
        list.push_back(std::move(kind));
}

bool isBackendRegistered(const QString& name)
{
    const auto& list = kinds();
    return std::any_of(list.begin(), list.end(),
                       [&](const BackendKind& k) { return k.name.compare(name, Qt::CaseInsensitive) == 0; });
}

const BackendKind* backendFor(const QString& server)
{
    for (const BackendKind& k : kinds()) {
        // Points into the list: a later registerBackend may move or overwrite the entry.
        if (k.accepts(server))
            return &k;
    }
    return nullptr;
}

QString paramValue(const QStringList& params, QStringView name)
{
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splits at the first '=' and trims only the name: "A = x=y" gives " x=y".
        if (eq >= 0 && QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

} // namespace tavro::db
