#pragma once

#include <QDialog>

// Search dialog, created hidden at start-up and shared by every screen.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};
