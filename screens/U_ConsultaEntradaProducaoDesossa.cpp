#include "screens/U_ConsultaEntradaProducaoDesossa.h"

TF_ConsultaEntradaProducaoDesossa::TF_ConsultaEntradaProducaoDesossa(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ConsultaEntradaProducaoDesossa"));
    setWindowTitle(QStringLiteral("Consulta de Produção da Desossa"));
    resize(1143, 636);
    // Closing a modeless screen hides it; it must never end the host.
    setAttribute(Qt::WA_QuitOnClose, false);
}
