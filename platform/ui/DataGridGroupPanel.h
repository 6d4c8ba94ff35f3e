#pragma once

#include <QFrame>

class QMimeData;

namespace tavro::ui {

class DataGrid;

// The strip above a DataGrid's captions where a column header is dropped to
// group the rows by it; the group column's button dragged out of it ends the
// grouping.
class DataGridGroupPanel : public QFrame {
    Q_OBJECT
public:
    explicit DataGridGroupPanel(DataGrid* grid);

    // The group column's button, empty when the rows are not grouped.
    QRect buttonRect() const;
    QString hintText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString buttonText() const;
    bool acceptsDrop(const QMimeData* data) const;

    DataGrid* m_grid;
    bool m_pressed = false;
    QPoint m_pressPos;
};

} // namespace tavro::ui
