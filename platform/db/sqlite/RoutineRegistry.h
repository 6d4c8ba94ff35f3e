#pragma once

#include "platform/types/Variant.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace tavro::db::sqlite {

class EmbeddedConnection;

// Server-side routines of the embedded engine. They belong to the engine, not
// to a database file, so every file gets them; later parts of the system add
// their packages here at start-up.
class RoutineRegistry {
public:
    using Routine = std::function<Variant(EmbeddedConnection&, const std::vector<Variant>& args)>;
    using RoleCheck = std::function<void(EmbeddedConnection&, const QString& role, const QString& password)>;
    using LoginCheck = std::function<void(EmbeddedConnection&, const QString& user, const QString& password)>;

    static RoutineRegistry& instance();

    // Names are dotted and matched without regard to case ("TAVRO.PKG_TAVRO.GET_EMPRESA").
    void addFunction(const QString& name, Routine routine);
    void addProcedure(const QString& name, Routine routine);
    const Routine* function(const QString& name) const;
    const Routine* procedure(const QString& name) const;
    bool isRoutine(const QString& name) const;

    void addSchema(const QString& name);
    bool isSchema(const QString& name) const;

    // SET ROLE ... IDENTIFIED BY ...; without a check every role is granted.
    void setRoleCheck(RoleCheck check) { m_roleCheck = std::move(check); ++m_generation; }
    const RoleCheck& roleCheck() const { return m_roleCheck; }
    // Opening a connection with a password; without a check any password opens.
    void setLoginCheck(LoginCheck check) { m_loginCheck = std::move(check); ++m_generation; }
    const LoginCheck& loginCheck() const { return m_loginCheck; }

    // Changes whenever a routine or schema is added, so translations that
    // depended on the old set can be dropped.
    quint64 generation() const { return m_generation; }

private:
    RoutineRegistry();

    QHash<QString, Routine> m_functions;
    QHash<QString, Routine> m_procedures;
    QSet<QString> m_schemas;
    RoleCheck m_roleCheck;
    LoginCheck m_loginCheck;
    quint64 m_generation = 1;
};

} // namespace tavro::db::sqlite
