/*
 * Picks the backend that accepts a parameter list's server name and wraps its connection in a
 * Session, whose busy flag checkAvailable turns into an error.
 */
#include "platform/db/Session.h"

#include "platform/types/Errors.h"

#include <utility>

namespace tavro::db {

Session::Session(std::unique_ptr<BackendConnection> backend)
    : m_backend(std::move(backend))
{
}

Session::~Session() = default;

void Session::checkAvailable() const
{
    if (isBusy())
        throw DatabaseError(QStringLiteral("A conexão está ocupada com outra operação; aguarde o seu término."));
}

std::unique_ptr<Session> openSession(const QStringList& params)
{
    const QString server = paramValue(params, u"SERVER NAME");
    // Trimming serves this test alone: a name of blanks is refused, any other reaches backendFor
    // as written.
    if (server.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified"));
    const BackendKind* kind = backendFor(server);
    if (!kind)
        throw DatabaseError(QStringLiteral("Nenhum acesso a banco de dados disponível para '%1'").arg(server));
    return std::make_unique<Session>(kind->connect(params));
}

} // namespace tavro::db
