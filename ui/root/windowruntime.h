#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace orvalo::ui {

class WindowContext;

// Runs one window's user interface: its own QML engine, per-window state and
// root item. Loading a route builds all of it from scratch; the window
// itself stays.
class WindowRuntime : public QObject
{
    Q_OBJECT
public:
    explicit WindowRuntime(QQuickWindow *window, QObject *parent = nullptr);
    ~WindowRuntime() override;

    // The planning service's origin every load talks to; set before the
    // first load.
    void setApiBase(QString apiBase) { m_apiBase = std::move(apiBase); }

    // Starts reading the interface's QML types on the engine's loader
    // thread, so that the first load finds them read, or being read, instead
    // of reading them all while the calling thread waits.
    void readTypesAhead();

    // Tears down the current UI and builds it again at `route`. On failure
    // answers false with the QML errors in `error`.
    bool load(const QString &route, QString *error);
    void unload();

    QQuickWindow *window() const { return m_window; }
    WindowContext *context() const { return m_context; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *m_window;
    QString m_apiBase;
    QQmlEngine *m_engine = nullptr;
    // From readTypesAhead() until the first load takes it.
    QQmlEngine *m_engineAhead = nullptr;
    WindowContext *m_context = nullptr;
    QPointer<QQuickItem> m_root;
    bool m_primed = false;
};

} // namespace orvalo::ui
