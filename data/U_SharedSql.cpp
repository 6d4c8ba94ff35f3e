/*
 * Reads and writes small pieces of company, session and lookup data with one-off statements. The
 * functions share no changing state in memory; what links them is the database, where the insert
 * and delete functions for CLAUSULA_IN meet on the same key. Values are bound as parameters, while
 * BuscaCampo also builds its statement from names passed by the caller.
 */
#include "data/U_SharedSql.h"

#include "platform/db/Query.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"

using tavro::db::DateTime;
using tavro::db::Query;
using tavro::db::Variant;
using tavro::db::VariantKind;

namespace {

// Must equal the database name that TDataModule_Library gives its connection.
const QString kDataBase = QStringLiteral("Data_Base");
// The LIKE patterns in GetParametrosSessao repeat this text, so all three must change together.
const QString kSessionPrefix = QStringLiteral("*BDE*");

} // namespace

QString UpperCaseAscii(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Subtracts 32 within a to z: 'b' (98) becomes 'B' (66), while "São" becomes "SãO".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

QString GetNomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(kDataBase);
    q.sql().add(QStringLiteral("select RAZAO_SOCIAL NOME from TAVRO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    return UpperCaseAscii(q.fieldByName(QStringLiteral("NOME")).asString());
}

QString GetUsuario()
{
    Query q(kDataBase);
    q.sql().add(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

Variant GetEmpresa()
{
    Query q(kDataBase);
    q.sql().add(QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual"));
    q.open();
    return Variant::fromInt32(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

DateTime GetDataServidor()
{
    Query q(kDataBase);
    q.sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void DeleteClausulaIn(int chave)
{
    // Removes all rows under the key. InsertClausulaIn adds to what is there, so clear a key
    // before reusing it for a new list.
    Query q(kDataBase);
    q.sql().add(QStringLiteral("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSQL();
}

void InsertClausulaIn(int chave, const Variant& valor)
{
    const Variant dados = valor;
    QString column;
    // The kind picks the column and closes the list opened in the INSERT text: a Double 12.5 goes
    // to NUMERO, a String "AB" to CARACTER.
    switch (dados.kind()) {
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::UInt8:
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
        column = QStringLiteral("NUMERO ) ");
        break;
    case VariantKind::DateTime:
        column = QStringLiteral("DATA )");
        break;
    case VariantKind::String:
        column = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw tavro::db::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(kDataBase);
    q.sql().add(QStringLiteral("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , "));
    q.sql().add(column);
    q.sql().add(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // The value is bound as text whatever its kind. Where the column is not a character type,
    // Oracle converts it, so the global format settings must agree with the session's NLS
    // settings.
    q.paramByName(QStringLiteral("DADOS")).setAsString(dados.toString(tavro::db::FormatSettings::global()));
    q.execSQL();
}

Variant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                   const QString& condicao, const Variant& valorChave)
{
    const Variant chave = valorChave;
    Query q(kDataBase);
    // With tabela T, campo NOME, campoChave ID and condicao "A=1 OR B=2" this gives SELECT NOME
    // FROM T WHERE ID = :1 AND (A=1 OR B=2). Without the parentheses, the OR would let in rows
    // with other keys.
    q.sql().add(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                + campoChave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty())
        q.sql().add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    q.paramByName(QStringLiteral("1")).setAsString(chave.toString(tavro::db::FormatSettings::global()));
    q.open();
    if (q.isEmpty())
        return Variant::null();
    // There is no ORDER BY, so if several rows match, the database decides which one comes first.
    return q.field(0).value();
}

QString GetParametrosSessao()
{
    Query q(kDataBase);
    q.sql().add(QStringLiteral("select * from tavro.tavro_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString text;
    for (; !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // Strips the marker from the name: "*BDE*BLOB SIZE" with value 8192 becomes the line "BLOB
        // SIZE=8192".
        name.remove(kSessionPrefix, Qt::CaseSensitive);
        text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString()
            + QStringLiteral("\r\n");
    }
    q.close();
    q.sql().clear();
    // Deletes only after all rows are read, so a failed read leaves them in place. A second call
    // returns an empty string unless new rows have been written.
    q.sql().add(QStringLiteral("delete tavro.tavro_session where name like '*BDE*%'"));
    q.execSQL();
    return text;
}
