#pragma once

#include <QDialog>

#include <exception>

// The application-wide error dialog. Created hidden at start-up; DBSync
// installs Translate as the module's exception handler.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // Shows a failure that escaped an event handler.
    void Translate(QObject* Sender, const std::exception& E);
};
