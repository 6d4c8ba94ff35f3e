#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>

namespace tavro::ui {

class DataGrid;
class DataGridModel;

// The footer line of a DataGrid: a second header under the rows, whose
// sections follow the column header's sizes, hiding and horizontal offset,
// and whose texts are the columns' summaries.
class DataGridFooter : public QHeaderView {
    Q_OBJECT
public:
    DataGridFooter(DataGrid* grid, DataGridModel* model, QWidget* parent = nullptr);

    // Texts changed (sums recomputed, formats changed).
    void refresh();
    // Sizes, hidden sections and offset as the column header has them.
    void follow(const QHeaderView* header);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Texts;
    DataGrid* m_grid;
    Texts* m_texts;
};

} // namespace tavro::ui
