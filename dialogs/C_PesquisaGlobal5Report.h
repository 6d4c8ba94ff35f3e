#pragma once

#include <QDialog>

// Multi-select search dialog, created hidden at start-up and shared by every screen.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};
