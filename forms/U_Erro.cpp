#include "forms/U_Erro.h"

#include "module/ModuleApplication.h"

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TF_Erro::Translate(QObject* Sender, const std::exception& E)
{
    Q_UNUSED(Sender);
    // Until the dialog has its own face, the platform's message box says it.
    ModuleApplication::showException(E);
}
