#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

class CalendarDataProvider;

// Opens the calendar page once the planning data it shows is in, so that
// the page comes up with its week instead of its loading placeholders for a
// moment. Asked to open, it starts the store's loads and opens when they
// have all ended, or after a short wait at most: a slow service still gets
// the page and its placeholders soon. A store that holds its data already
// opens at once.
//
// Where the scene graph draws with a graphics API, the first frame of a
// state (shader and blending) costs a compile, about 20 ms each on a
// machine without a GPU. With `warmUp` the gate then shows, for one frame
// before the page, the scene graph's kinds of drawing in a corner out of
// sight (`warming`, see SceneWarmup.qml): the window draws them while the
// page is being built, and the page's first frame finds them compiled.
class WeekGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY storeChanged)
    // Whether the page should be there (the root's gate says so).
    Q_PROPERTY(bool wanted READ wanted WRITE setWanted NOTIFY wantedChanged)
    // Whether the page is built: wanted, and its data in or waited for long enough.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int waitMs READ waitMs WRITE setWaitMs NOTIFY waitMsChanged)
    Q_PROPERTY(bool warmUp READ warmUp WRITE setWarmUp NOTIFY warmUpChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool warming READ warming NOTIFY warmingChanged)

public:
    static constexpr int kDefaultWaitMs = 500;
    static constexpr int kWarmUpLimitMs = 250;

    explicit WeekGate(QObject *parent = nullptr);

    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    bool wanted() const { return m_wanted; }
    void setWanted(bool wanted);
    bool isOpen() const { return m_open; }
    int waitMs() const { return m_timer.interval(); }
    void setWaitMs(int ms);
    bool warmUp() const { return m_warmUp; }
    void setWarmUp(bool warmUp);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool warming() const { return m_warming; }

signals:
    void storeChanged();
    void wantedChanged();
    void openChanged();
    void waitMsChanged();
    void warmUpChanged();
    void windowChanged();
    void warmingChanged();

private:
    void follow();
    QCoro::Task<void> load(quint64 round);
    // The data is in (or waited for long enough): open, after one frame of
    // warming up if asked.
    void ready();
    void setOpen(bool open);
    void warmedUp(quint64 round);
    void setWarming(bool warming);
    void releaseWhatTheWeekFreed();

    QPointer<CalendarDataProvider> m_store;
    bool m_wanted = false;
    bool m_open = false;
    bool m_waiting = false;
    bool m_warmUp = false;
    bool m_warming = false;
    QPointer<QQuickWindow> m_window;
    // Loads of an earlier opening that end later open nothing.
    quint64 m_round = 0;
    QTimer m_timer;
};

} // namespace orvalo::ui
