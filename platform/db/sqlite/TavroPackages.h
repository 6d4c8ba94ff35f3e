#pragma once

#include <QString>

namespace tavro::db::sqlite {

// The suite's server packages as the embedded engine provides them, for every
// database file: national-language settings, the session's company, company
// rights, error wordings and the accounting inconsistencies. Registered when
// the engine is loaded; calling it again does nothing.
void registerTavroPackages();

// The user-facing wording of a raw error message (tavro.pkg_erro.mensagem_erro).
QString tavroErrorWording(const QString& message);

} // namespace tavro::db::sqlite
