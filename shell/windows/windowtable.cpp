/*
 * Turns a row of the window table into a native window, and shows it in a separate step. Flags and
 * surface format are all set before the native window is created.
 */
#include "windowtable.h"

#include "shell/windows/windowshape.h"

#include <QQuickWindow>

namespace orvalo::shell {

QQuickWindow *createWindow(const WindowSpec &spec)
{
    auto *window = new QQuickWindow;
    window->setObjectName(QString::fromLatin1(spec.label));
    window->setTitle(QString::fromUtf8(spec.title));
    window->resize(spec.size);
    if (!spec.minimumSize.isEmpty())
        window->setMinimumSize(spec.minimumSize);

    Qt::WindowFlags flags = Qt::Window;
    if (!spec.framed)
        flags |= Qt::FramelessWindowHint;
    if (spec.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (spec.keptOffTaskBar)
        flags |= Qt::Tool;
    // The customize hint switches off the default title bar buttons, so only minimize and close
    // are offered and maximize is not.
    if (!spec.userResizable)
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    window->setFlags(flags);

    if (spec.transparent) {
        // The alpha channel must be asked for before create(), which settles the surface format; a
        // later change would not reach the native window.
        QSurfaceFormat format = window->format();
        format.setAlphaBufferSize(8);
        window->setFormat(format);
        window->setColor(Qt::transparent);
        if (spec.cornerRadius > 0)
            roundWhereUncomposited(window, spec.cornerRadius);
    } else {
        window->setColor(QColor(0x0a, 0x0d, 0x15));
    }
    // Every window of the table exists from the start, shown or not.
    window->create();
    return window;
}

void showAtStart(QQuickWindow *window, const WindowSpec &spec)
{
    if (!spec.visible)
        return;
    if (spec.maximized)
        window->showMaximized();
    else
        window->show();
}

} // namespace orvalo::shell
