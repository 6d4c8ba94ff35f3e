#pragma once

#include <QDialog>

class QVBoxLayout;

namespace tavro::ui {
class ToolBar;
class ToolBarPanel;
}

// Root of the suite's windows: the white tool-bar strip across the top.
// Windows derive from it and may run modally (exec) or modelessly (show).
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Components, top to bottom.
    tavro::ui::ToolBarPanel* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    tavro::ui::ToolBar* ToolBar1;
    QWidget* Panel_Separator_1;
    QWidget* Bevel_Panel;

    // The window's column: the tool-bar panel first; derived windows add
    // their panels under it.
    QVBoxLayout* formLayout() const { return m_layout; }

    // Show handler of derived windows; runs inside the event guard.
    virtual void FormShow() {}

protected:
    enum class Border { Fixed, Sizeable };
    enum TitleButton { SystemMenu = 1, Minimise = 2, Maximise = 4 };
    // Border and title-bar buttons, as the form settings give them.
    void setFrame(Border border, int titleButtons);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout;
    bool m_positioned = false;
};
