#pragma once

#include <QList>
#include <QString>

namespace tavro::plantdb {

// The suite's server packages as the embedded engine provides them, for every
// database file: national-language settings, the session's company, company
// rights, error wordings and the accounting inconsistencies, and the login
// and role checks against the password tables. Programs and tests that open a
// plant database call it at start-up; calling it again does nothing.
void registerTavroPackages();

// The user-facing wording of a raw error message (tavro.pkg_erro.mensagem_erro).
QString tavroErrorWording(const QString& message);
// The ORA codes that have a wording of their own.
QList<int> tavroWordedCodes();

} // namespace tavro::plantdb
