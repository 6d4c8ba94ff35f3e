#include "platform/db/Session.h"

#include <utility>

namespace tavro::db {

Session::Session(std::unique_ptr<BackendConnection> backend)
    : m_backend(std::move(backend))
{
}

Session::~Session() = default;

} // namespace tavro::db
