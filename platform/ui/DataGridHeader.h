#pragma once

#include <QHeaderView>

class QMimeData;

namespace tavro::ui {

class DataGrid;
class DataGridModel;

// Column captions of a DataGrid, with the band captions on a strip above
// them. A caption dragged onto the grouping panel groups by its column; the
// grouping panel's button dropped here ends the grouping.
class DataGridHeader : public QHeaderView {
    Q_OBJECT
public:
    DataGridHeader(DataGrid* grid, DataGridModel* model, QWidget* parent = nullptr);

    int bandHeight() const { return m_bandHeight; }
    void setBandHeight(int height);
    // Band strip rectangle over a band's shown columns, empty when none shows.
    QRect bandRect(int band) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isOnHandle(int x) const;
    bool acceptsDrop(const QMimeData* data) const;
    void paintBandStrip(QPainter& painter);

    DataGrid* m_grid;
    DataGridModel* m_model;
    int m_bandHeight = 0;
    int m_pressedSection = -1;
    QPoint m_pressPos;
};

} // namespace tavro::ui
