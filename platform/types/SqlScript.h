#pragma once

#include <QString>
#include <QStringList>

namespace tavro::db {

// One statement of a script and the line it starts on (1-based).
struct ScriptStatement {
    QString text;
    int line = 0;
};

// Splits an Oracle script the way SQL*Plus reads it: a statement ends with ";"
// at the end of a line, or with a line holding only "/" (the only way to end a
// PL/SQL block, whose inner statements end with ";" too). Blank lines and
// comments between statements are skipped. The ";" that ends a plain
// statement is dropped; a block keeps its text up to the "/".
QList<ScriptStatement> splitSqlScript(const QString& script);

} // namespace tavro::db
