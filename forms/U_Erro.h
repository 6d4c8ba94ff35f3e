#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tavro::ui {
class PopupMenu;
}

// The application-wide error dialog. Created hidden at start-up and reused
// for every failure; DBSync installs Translate as the module's exception
// handler.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // Shows a failure that escaped an event handler: the database's wording
    // of its message in this dialog, or, for an accounting failure (the
    // message holds "CTB_ONLINE"), the recorded accounting inconsistencies.
    // Nothing escapes it: when the handling itself fails, the dialog shows
    // the raw message.
    void Translate(QObject* Sender, const std::exception& E);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    tavro::ui::PopupMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // Raw message of the last failure shown by the ordinary road.
    QString sMensagemTecnica;

    // Closes the dialog with the result OK.
    void SpeedButton1Click();
    // Puts the technical information on the clipboard.
    void Copiarinformaestcnicas1Click();

    // The five entries of the copy command, each ended by CR LF.
    QString technicalInformation() const;
    // The wording shown, its line breaks as CR LF.
    QString memoText() const;

    // The accounting road opens a new inconsistency list for each failure:
    // a window holding a child query named "Q_Inconsistencia", which is
    // reopened, and the window shown modally only when it has rows. An
    // empty factory restores the built-in plain list.
    using InconsistencyWindowFactory = std::function<QDialog*()>;
    static void setInconsistencyWindowFactory(InconsistencyWindowFactory factory);

    // The two pictures, drawn in code.
    static QPixmap backgroundPicture();
    static QPixmap exclamationPicture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ordinaryRoad(const QString& message);
    void accountingRoad();
    void showRawMessage(const QString& message, const QString& failure);
    void setMemoText(const QString& text);
    void showModal();
};
