/*
 * Keeps the windows in a table by label and decides, from hides and close events, when the process
 * ends. A window must be registered before its close can be intercepted, as the interception finds
 * it by label. Closing the task window becomes a hide, while closing the main window goes ahead
 * and is remembered; once neither is left to the user, a quit is queued.
 */
#include "windowmanager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace orvalo::shell {

WindowManager::WindowManager(QObject *parent) : QObject(parent) {}

void WindowManager::registerWindow(const QString &label, QWindow *window)
{
    {
        QMutexLocker lock(&m_mutex);
        m_windows.insert(label, window);
    }
    // By the time this runs the window is partly destroyed, so the entry is removed by label and
    // the pointer is not touched.
    connect(window, &QObject::destroyed, this, [this, label] {
        QMutexLocker lock(&m_mutex);
        m_windows.remove(label);
    });
    auto *quitShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), window);
    quitShortcut->setContext(Qt::WindowShortcut);
    connect(quitShortcut, &QShortcut::activated, this, &WindowManager::quit);
    if (label == kMainWindowLabel)
        window->installEventFilter(this);
}

void WindowManager::installCloseInterception()
{
    if (QWindow *task = window(kTaskWindowLabel))
        task->installEventFilter(this);
}

bool WindowManager::hasWindow(const QString &label) const
{
    QMutexLocker lock(&m_mutex);
    return m_windows.contains(label);
}

QWindow *WindowManager::window(const QString &label) const
{
    QMutexLocker lock(&m_mutex);
    return m_windows.value(label);
}

void WindowManager::showAndFocus(const QString &label)
{
    QWindow *target = window(label);
    if (!target)
        return;
    target->show();
    target->raise();
    target->requestActivate();
}

void WindowManager::hideTaskWindow()
{
    if (QWindow *task = window(kTaskWindowLabel))
        task->hide();
    quitIfStranded();
}

bool WindowManager::isVisible(const QString &label) const
{
    const QWindow *target = window(label);
    return target && target->isVisible();
}

void WindowManager::resizePinned(const QString &label, const QSize &size)
{
    QWindow *target = window(label);
    if (!target)
        return;
    // The old limits go first: a window pinned at 260 by 400 could not shrink to 260 by 120
    // against its own minimum.
    target->setMinimumSize(QSize(0, 0));
    constexpr int kUnlimited = (1 << 24) - 1; // QWindow's own "no maximum"
    target->setMaximumSize(QSize(kUnlimited, kUnlimited));
    target->resize(size);
    target->setMinimumSize(size);
    target->setMaximumSize(size);
}

void WindowManager::quitIfStranded()
{
    if (m_mainGone && !isVisible(kTaskWindowLabel))
        quit();
}

void WindowManager::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // Queued, so a quit from inside an event handler unwinds it first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // Once quitting, closes pass through: Qt asks the windows to close during a quit, and one that
    // ignored the request would cancel it.
    if (event->type() != QEvent::Close || m_quitting)
        return QObject::eventFilter(watched, event);

    if (watched == window(kTaskWindowLabel)) {
        // The task window is never destroyed: a close request only hides it.
        event->ignore();
        hideTaskWindow();
        return true;
    }
    if (watched == window(kMainWindowLabel)) {
        m_mainGone = true;
        // Queued, so the main window's close is handled before the task window's visibility
        // decides.
        QTimer::singleShot(0, this, &WindowManager::quitIfStranded);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvalo::shell
