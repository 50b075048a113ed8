#pragma once

#include "ui/store/calendaritem.h"
#include "ui/timer/currentitem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcorotask.h>

namespace orvalo::ui {

class WindowServices;

// The main window's eye on the calendar item in progress: every 10 s and
// whenever the items change it tells the user when a new item begins, and
// makes an open task window follow that item. It takes its window's parts
// when it is made.
class CurrentItemWatcher : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The calendar page's items; QML sets it once, with the watcher.
    Q_PROPERTY(
        orvalo::ui::CalendarItemModel *items READ items WRITE setItems NOTIFY itemsChanged REQUIRED)

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kIntervalMs = 10000;

    // Made by QML, which hands over the window in classBegin().
    explicit CurrentItemWatcher(QObject *parent = nullptr);
    // `clock` is the time it reads (tests set their own); none: the system's.
    CurrentItemWatcher(CalendarItemModel &items, WindowServices &window, Clock clock = {},
                       QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override { start(); }

    CalendarItemModel *items() const { return m_items; }
    void setItems(CalendarItemModel *items);

    bool started() const { return m_started; }

    // One look at the items, and the task window brought in step.
    QCoro::Task<void> evaluate();

signals:
    void itemsChanged();

private:
    void start();
    QDateTime now() const;
    // Starts once the store has its tasks: an item already under way when
    // the page opens is no news.
    void startWhenReady();
    void evaluateLater();
    QCoro::Task<void> synchronise(CurrentItem current);

    WindowServices *m_window = nullptr;
    QPointer<CalendarItemModel> m_items;
    Clock m_clock;
    QTimer m_timer;
    bool m_started = false;
    QDateTime m_startedAt;
    bool m_evaluationQueued = false;
    bool m_evaluated = false;
    QString m_previousId;
    bool m_synchronising = false;
    std::optional<CurrentItem> m_pendingSync;
};

} // namespace orvalo::ui
