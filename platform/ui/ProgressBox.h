#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace tavro::db {
class LongWork;
}

namespace tavro::ui {

// Work shorter than this shows no box at all.
inline constexpr std::chrono::milliseconds kProgressMoment{500};

// A small modal box over a window while long work runs: what runs and for
// what, the time gone and how far it got, with "Cancelar" (and Escape). A
// cancel only asks: the box stays until the work has stopped. Closing the
// window meanwhile cancels the work first and closes the window after it.
class ProgressBox : public QDialog {
    Q_OBJECT
public:
    ProgressBox(QWidget* over, const QString& what, const QString& subject);
    ~ProgressBox() override;

    void setProgress(const QString& text);
    bool isCancelRequested() const { return m_cancelRequested; }

    // "12.345 registros lidos".
    static QString rowsText(qint64 rows);

signals:
    void cancelRequested();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showElapsed();

    QLabel* m_progress;
    QLabel* m_elapsed;
    QPushButton* m_cancel;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QPointer<QWidget> m_window;
    bool m_cancelRequested = false;
    bool m_closeWanted = false;
    bool m_arrowCursor = false;
};

// The waiter of long database work in programs with windows: after the
// moment a ProgressBox over the window of the work's owner shows the rows
// read until the work ends; "Cancelar" cancels it.
void waitShowingProgress(db::LongWork& work);
// Shows every long work of the process in a ProgressBox: database work as
// its waiter, and ForegroundProgress. Off (the default), database work runs
// on the calling thread and ForegroundProgress shows nothing, as in programs
// without anybody in front of them.
void enableProgressBoxes(bool on);
bool progressBoxesEnabled();

// Long work on the GUI thread that reports its steps (filling, printing or
// writing a report page by page). Once it has run for the moment a
// ProgressBox shows, when the boxes are enabled; each step keeps the windows
// painted and ends the work with db::Abort when the user cancelled.
class ForegroundProgress {
public:
    ForegroundProgress(QWidget* over, QString what, QString subject);
    ~ForegroundProgress();
    ForegroundProgress(const ForegroundProgress&) = delete;
    ForegroundProgress& operator=(const ForegroundProgress&) = delete;

    void step(const QString& progress);

private:
    QPointer<QWidget> m_over;
    QString m_what;
    QString m_subject;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    ProgressBox* m_box = nullptr;
};

} // namespace tavro::ui
