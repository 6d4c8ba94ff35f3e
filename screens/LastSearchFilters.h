#pragma once

#include "platform/types/Variant.h"

#include <QDate>
#include <QString>

#include <optional>

// The filter panel of the deboning query as the user last searched with it,
// kept per database user in the user's own settings file (never in the
// plant's database), so that the screen opens where the planner left it.
struct LastSearchFilters {
    tavro::db::Variant company;
    tavro::db::Variant line;
    tavro::db::Variant location;
    double family = 0;
    int format = 1; // 0 "Analítico", 1 "Sintético"
    QDate from;
    QDate to;

    // Null when this user never searched.
    static std::optional<LastSearchFilters> load(const QString& user);
    void save(const QString& user) const;

    // The remembered period is taken up again only within the month it was
    // searched in: the month's planning goes on; an older one is history.
    bool periodStillCurrent(const QDate& today) const;

    // The file; tests and tools that must leave the user's own alone
    // point it elsewhere or switch remembering off.
    static QString fileName();
    static void setFileName(const QString& file);
    static void setEnabled(bool on);
    static bool isEnabled();
};
