#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace tavro::ui {

// Radio buttons laid out in columns, addressed by item index; optional frame
// with a caption. itemClicked fires only when the user changes the item.
class RadioGroup : public QWidget {
    Q_OBJECT
public:
    explicit RadioGroup(const QStringList& items, int columns = 1, QWidget* parent = nullptr);

    int itemIndex() const; // -1 when none is checked
    void setItemIndex(int index);
    int count() const;
    QRadioButton* button(int index) const;

signals:
    void itemClicked(int index);

private:
    QButtonGroup* m_group;
    int m_reported = -1; // item as last set or reported
};

} // namespace tavro::ui
