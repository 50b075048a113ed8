/*
 * Cuts a window to a rounded outline while no compositor runs. An event filter owned by the window
 * works the mask out again on each show and resize, and lets the events through.
 */
#include "windowshape.h"

#include "platform/compositor.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace orvalo::shell {

namespace {

class RoundedShape : public QObject
{
public:
    RoundedShape(QWindow *window, int radius) : QObject(window), m_window(window), m_radius(radius)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QSize size = m_window->size();
        if (size.isEmpty())
            return;
        // A compositor may have started since the last show or resize, so a mask left from before
        // is cleared; a change between such events is noticed at the next one.
        if (platform::compositorRunning()) {
            if (!m_window->mask().isEmpty())
                m_window->setMask(QRegion());
            return;
        }
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(0, 0), size), m_radius, m_radius);
        m_window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

    QWindow *m_window;
    int m_radius;
};

} // namespace

void roundWhereUncomposited(QWindow *window, int radius)
{
    new RoundedShape(window, radius);
}

} // namespace orvalo::shell
