#pragma once

#include <QTableView>

namespace tavro::ui {

class DataGrid;
class DataGridModel;

// The table part of a DataGrid: one selected row that follows the query,
// uniform row heights, group rows drawn across the whole width, the check
// column toggled by a click or the space bar.
class DataGridView : public QTableView {
    Q_OBJECT
public:
    DataGridView(DataGrid* grid, DataGridModel* model, QWidget* parent = nullptr);

    DataGridModel* gridModel() const { return m_model; }
    // Rectangle of a group row's expand button, in viewport coordinates.
    QRect groupButtonRect(int row) const;
    int indentWidth() const;
    // Scrolls vertically only, so the horizontal position stays.
    void ensureRowVisible(int row);
    // Enter is offered to the grid's receivers only, or also to the parents.
    void setEnterKeyConsumed(bool consumed) { m_enterConsumed = consumed; }
    bool isEnterKeyConsumed() const { return m_enterConsumed; }

signals:
    void groupToggleRequested(int row);
    void recordDoubleClicked(int record, int gridColumn);
    void enterPressed();
    void checkToggleRequested(int row, int gridColumn);
    void geometryChanged(); // scrolled, resized or laid out again

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void scrollContentsBy(int dx, int dy) override;
    void keyboardSearch(const QString& search) override;
    int sizeHintForColumn(int column) const override;
    void updateGeometries() override;

private:
    void paintGroupRow(QPainter& painter, int row);
    // Reads more rows while the last one read is in view.
    void fetchWhileVisible();

    DataGrid* m_grid;
    DataGridModel* m_model;
    bool m_enterConsumed = false;
    bool m_fetchPending = false;
};

} // namespace tavro::ui
