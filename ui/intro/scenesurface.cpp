/*
 * Keeps a frameless window laid over an item's rectangle and draws the item's content in it, or
 * draws the content in the item itself when not embedded. holder() picks the content's parent for
 * either mode and creates the window on first need. Scene changes reach attach(), which ties the
 * window to its host; place() then follows the item's geometry, its visibility and the host's
 * frames. updateMask() cuts the corners from the size place() last stored in m_placed, so placing
 * comes before masking.
 */
#include "ui/intro/scenesurface.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QRegion>
#include <cmath>

namespace orvalo::ui {

bool SceneSurface::platformEmbedsWindows()
{
    // A list of exceptions: a name not on it counts as able to embed, and the eglfs test goes by
    // prefix. The constructor takes the answer as its starting mode, which setEmbedded() can
    // override.
    const QString platform = QGuiApplication::platformName();
    return !(platform == u"offscreen" || platform == u"minimal" || platform == u"linuxfb" ||
             platform == u"vnc" || platform.startsWith(u"eglfs"));
}

SceneSurface::SceneSurface(QQuickItem *parent)
    : QQuickItem(parent), m_embedded(platformEmbedsWindows())
{}

SceneSurface::~SceneSurface()
{
    // The content belongs to QML; it only borrows the surface's window.
    if (m_content)
        m_content->setParentItem(nullptr);
    disconnect(m_hostFrames);
    m_surface.reset();
}

QQuickItem *SceneSurface::holder()
{
    if (!m_embedded)
        return this;
    if (!m_surface) {
        m_surface = std::make_unique<QQuickWindow>();
        m_surface->setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                            Qt::WindowDoesNotAcceptFocus);
        m_surface->setColor(m_color);
    }
    return m_surface->contentItem();
}

void SceneSurface::setContent(QQuickItem *content)
{
    if (m_content == content)
        return;
    if (m_content)
        m_content->setParentItem(nullptr);
    m_content = content;
    if (m_content)
        m_content->setParentItem(holder());
    emit contentChanged();
}

void SceneSurface::setEmbedded(bool embedded)
{
    if (m_embedded == embedded)
        return;
    m_embedded = embedded;
    // The content moves to its new parent first: when embedding ends, the reset below destroys the
    // window whose contentItem held it.
    if (m_content)
        m_content->setParentItem(holder());
    if (embedded) {
        attach(window());
    } else {
        disconnect(m_hostFrames);
        m_surface.reset();
        // Forgets the old rectangle, so a later window at the same place still counts as resized
        // and gets its mask.
        m_placed = QRect();
    }
    emit embeddedChanged();
}

void SceneSurface::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    if (m_surface)
        m_surface->setColor(color);
    emit colorChanged();
}

void SceneSurface::setTopRadius(qreal radius)
{
    if (qFuzzyCompare(m_topRadius, radius))
        return;
    m_topRadius = radius;
    updateMask();
    emit topRadiusChanged();
}

void SceneSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        attach(value.window);
    else if (change == ItemVisibleHasChanged)
        place();
}

void SceneSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    place();
}

void SceneSurface::attach(QQuickWindow *host)
{
    disconnect(m_hostFrames);
    m_host = host;
    if (!m_embedded)
        return;
    // Called for its side effect: m_surface exists from here on.
    holder();
    if (!host) {
        m_surface->hide();
        // A parent window deletes its children; unparenting leaves m_surface the one owner.
        m_surface->setParent(nullptr);
        return;
    }
    m_surface->setParent(host);
    // The item moves with its ancestors (a resized window re-centres the
    // card): the host draws a frame whenever that happens, and the surface
    // follows before it.
    m_hostFrames = connect(host, &QQuickWindow::afterAnimating, this, &SceneSurface::place);
    place();
}

void SceneSurface::place()
{
    if (!m_surface)
        return;
    if (!m_host || !isVisible() || width() <= 0 || height() <= 0) {
        m_surface->hide();
        return;
    }
    const QRect rect(mapToScene(QPointF(0, 0)).toPoint(), QSize(qRound(width()), qRound(height())));
    // This runs for each host frame, so a visible surface that has not moved is left alone. A mere
    // move keeps the mask, which depends on size and radius.
    if (rect != m_placed || !m_surface->isVisible()) {
        const bool resized = rect.size() != m_placed.size();
        m_placed = rect;
        m_surface->setGeometry(rect);
        if (resized)
            updateMask();
        m_surface->show();
    }
}

void SceneSurface::updateMask()
{
    if (!m_surface)
        return;
    const QSize size = m_placed.size();
    const int radius = qRound(m_topRadius);
    if (size.isEmpty() || radius <= 0) {
        // An empty region removes the mask, leaving a full rectangle.
        m_surface->setMask(QRegion());
        return;
    }
    // The top corners, row by row: each row of the corner keeps the pixels
    // inside the quarter circle.
    QRegion region(0, radius, size.width(), size.height() - radius);
    for (int y = 0; y < radius; ++y) {
        const double dy = radius - y - 0.5;
        // Measured at the row's middle, hence the 0.5. With radius 4, row 0 has dy 3.5 and a
        // half-width of 1.94, rounded to 2, so 2 pixels go on each side; the next rows lose 1, 0
        // and 0.
        const int inset = radius - qRound(std::sqrt(double(radius) * radius - dy * dy));
        region += QRegion(inset, y, size.width() - 2 * inset, 1);
    }
    m_surface->setMask(region);
}

} // namespace orvalo::ui
