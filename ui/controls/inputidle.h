#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// Whether a window has gone without the user's hand for a while: no
// pointer, key or wheel in it, and not brought forward, for `idleAfterMs`.
// Endless ambient animations (Mavi's orb, the welcome's backdrop) rest then:
// on a machine without a GPU every step of them redraws the whole window,
// and a planner left open all day beside the task window would spend a
// core's tenth on an orb nobody watches. The first touch wakes them.
class InputIdle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int idleAfterMs READ idleAfterMs WRITE setIdleAfterMs NOTIFY idleAfterMsChanged)
    Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)

public:
    static constexpr int kDefaultIdleAfterMs = 20000;

    explicit InputIdle(QObject *parent = nullptr);
    ~InputIdle() override;

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    int idleAfterMs() const { return m_timer.interval(); }
    void setIdleAfterMs(int ms);
    bool idle() const { return m_idle; }

signals:
    void windowChanged();
    void idleAfterMsChanged();
    void idleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void touched();
    void setIdle(bool idle);

    QPointer<QWindow> m_window;
    QTimer m_timer;
    bool m_idle = false;
    // Off, the animations never rest.
    const bool m_rests;
};

} // namespace orvalo::ui
