#pragma once

#include <QDialog>

// Search dialog, created hidden at start-up and shared by every screen.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};
