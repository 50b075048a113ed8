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
    // `apiBase` is the planning service's origin every load talks to.
    WindowRuntime(QQuickWindow *window, QString apiBase, QObject *parent = nullptr);
    ~WindowRuntime() override;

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
    WindowContext *m_context = nullptr;
    QPointer<QQuickItem> m_root;
    bool m_primed = false;
};

} // namespace orvalo::ui
