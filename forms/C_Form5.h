#pragma once

#include "forms/C_Global_Form5.h"

class QAction;
class QKeyEvent;

namespace tavro::ui {
class PopupMenu;
class ToolButton;
}

// A window with the exit button, Escape to close and Enter moving to the
// next control.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    tavro::ui::ToolButton* B_Sair;
    tavro::ui::PopupMenu* PopupMenu3;
    QAction* Sair1;

    // Creation: lets the window messages pending now (painting included) run
    // once. Derived windows call it first from their own FormCreate.
    void FormCreate();

    // Keys the form sees before its focused control; true swallows the key.
    bool FormKeyPress(QWidget* focused, QKeyEvent* event);

    void B_SairClick();
    void Sair1Click();

    // A grid whose current column moves with Enter: a table view that
    // selects single cells. Grids that select whole rows are not.
    static bool isClassicDataGrid(const QWidget* widget);
    static bool isMultiLineTextBox(const QWidget* widget);
};
