#pragma once

#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace tavro::ui {

// A flat tool-bar button: an image slot above a bold navy caption; the
// letter after "&" in the caption is its accelerator (Alt+letter). Like the
// tool buttons of the suite, it never takes the keyboard focus, so pressing
// it leaves the focused control where it is.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr);
    ToolButton(const QString& name, const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }

    // The hint is the tool tip; it pops up only while the hint is shown.
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }
    void setHintShown(bool shown);
    bool isHintShown() const { return m_hintShown; }

    // Pictures of the image slot; without a disabled one, the normal one is
    // greyed. Scaled down when the slot is smaller.
    void setImages(const QPixmap& enabled, const QPixmap& disabled = QPixmap());
    const QPixmap& image() const { return m_image; }
    const QPixmap& disabledImage() const { return m_disabledImage; }

    // The slot above the caption, in button coordinates.
    QRect imageRect() const;
    QRect captionRect() const;

    QSize sizeHint() const override;

protected:
    // The accelerator clicks at once, as the tool buttons of the suite do.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyHint();

    QString m_hint;
    bool m_hintShown = true;
    QPixmap m_image;
    QPixmap m_disabledImage;
};

// The divider between groups of tool buttons: an etched vertical line.
class ToolDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A white row of tool items laid out left to right in the order they were
// added, each as wide as it was added with; hidden items take no room.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // Size of the buttons that are added without a width of their own.
    void setButtonSize(QSize size);
    QSize buttonSize() const { return m_buttonSize; }

    // A width of -1 takes the button width. Items become children of the bar.
    ToolButton* addButton(ToolButton* button, int width = -1);
    ToolDivider* addDivider(const QString& name, int width = 8);
    // A plain white spacer.
    QWidget* addSpacer(const QString& name, int width);
    void addItem(QWidget* item, int width);
    // Inserts before the item at `index` of items().
    void insertItem(int index, QWidget* item, int width);

    QList<QWidget*> items() const;
    // Left edge an item gets, whether shown or not.
    int itemLeft(const QWidget* item) const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();

    struct Item {
        QWidget* widget;
        int width;
    };
    std::vector<Item> m_items;
    QSize m_buttonSize{70, 26};
    bool m_destroying = false;
};

// The white strip across the top of a window: a 5-pixel white band, the
// tool bar (30 pixels) under it, and a lowered line along the bottom edge;
// 37 pixels high in all.
class ToolBarPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarPanel(QWidget* parent = nullptr);

    QWidget* topStrip() const { return m_topStrip; }
    ToolBar* toolBar() const { return m_toolBar; }
    QWidget* bevel() const { return m_bevel; }

    static constexpr int kHeight = 37;
    static constexpr int kTopStripHeight = 5;
    static constexpr int kToolBarHeight = 30;
    static constexpr int kBevelHeight = 3;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_topStrip;
    ToolBar* m_toolBar;
    QWidget* m_bevel;
};

// The navy of captions and labels on the suite's windows.
QColor navy();

} // namespace tavro::ui
