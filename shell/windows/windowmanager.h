#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>

class QWindow;

namespace orvalo::shell {

inline const QString kMainWindowLabel = QStringLiteral("main");
inline const QString kTaskWindowLabel = QStringLiteral("task-window");

// Owns the windows' native behaviour on the main thread: the registry by
// label, the task window's close interception, hiding the application, and
// when the process ends. Commands on worker threads post their window
// operations here.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    explicit WindowManager(QObject *parent = nullptr);

    // Main thread, at start.
    void registerWindow(const QString &label, QWindow *window);
    // Setup step: intercepts close requests on the task window.
    void installCloseInterception();

    // Any thread.
    bool hasWindow(const QString &label) const;

    // Main thread.
    QWindow *window(const QString &label) const;
    void showAndFocus(const QString &label);
    // Hides the task window. Where the system has an application-wide hide
    // (macOS) the application would leave the screen with it; Linux has none
    // the user can undo from a dock, and minimizing the planner instead loses
    // its maximized state and hides what the user goes back to, so the main
    // window stays as it is.
    void hideTaskWindow();
    bool isVisible(const QString &label) const;
    void resizePinned(const QString &label, const QSize &size);
    // Ends the application (Ctrl+Q from either window).
    void quit();
    bool isQuitting() const { return m_quitting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The process must never be left running with no window the user can
    // reach: without the main window and with the task window hidden, end.
    void quitIfStranded();

    mutable QMutex m_mutex;
    QHash<QString, QWindow *> m_windows;
    bool m_mainGone = false;
    bool m_quitting = false;
};

} // namespace orvalo::shell
