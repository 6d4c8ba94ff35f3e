#pragma once

#include "platform/types/DateTime.h"
#include "platform/types/Variant.h"

#include <QString>

// Short statements shared by the screens of the suite. Each runs on its own
// temporary query on Data_Base and lets every database error through.

// Upper-cased registered name of the company; "<Todas>" for 0 or less without
// asking the database; "" when no company has that code.
QString GetNomeEmpresa(double codigoEmpresa);
// The database user of the session.
QString GetUsuario();
// The company set for the session, as a 32-bit integer (none gives 0).
tavro::db::Variant GetEmpresa();
// The database server's clock.
tavro::db::DateTime GetDataServidor();

// The IN-list store: values of a list kept under a key.
void DeleteClausulaIn(int chave);
// Throws tavro::db::Error "Tipo de dado inválido!" for a kind the store
// cannot hold, before anything reaches the database.
void InsertClausulaIn(int chave, const tavro::db::Variant& valor);

// First column of the first row of
//   SELECT campo FROM tabela WHERE campoChave = :1 [AND (condicao)]
// or Null. Names and condition go into the statement as they stand: pass
// only text written in code, never text a user typed.
tavro::db::Variant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                              const QString& condicao, const tavro::db::Variant& valorChave);

// Takes over the session parameters the host left for the module: one
// "NAME=value" line (CR LF ended) per row, and the rows are deleted.
QString GetParametrosSessao();

// A to z in upper case; accented and other characters stay as they are.
QString UpperCaseAscii(const QString& text);
