#pragma once

#include <QDialog>

// The deboning production query screen. A new one is made for every call of
// the entry point; the module-wide reference names the newest.
class TF_ConsultaEntradaProducaoDesossa : public QDialog {
    Q_OBJECT
public:
    explicit TF_ConsultaEntradaProducaoDesossa(QWidget* parent = nullptr);
};
