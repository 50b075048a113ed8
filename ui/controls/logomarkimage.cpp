/*
 * Paints the logo mark into a QImage, the shadow first, then the body and the gloss inside one
 * outline, and shows it through a PictureNode. A changed colour or size sets m_dirty and requests
 * an update. updatePaintNode then repaints if the picture is dirty, the node is new or the device
 * pixel ratio differs; otherwise it only sets the rectangle. The mark's side is the smaller of the
 * item's width and height.
 */
#include "ui/controls/logomarkimage.h"

#include "ui/controls/picturenode.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>
#include <numbers>

namespace orvalo::ui {

namespace {

// The blob's outline on a square of side `s`. Each corner is a quarter
// ellipse; its radii are fractions of the side, from the top-left corner
// clockwise.
QPainterPath blob(qreal s)
{
    struct Corner
    {
        qreal rx, ry;
    };
    // Radii that share an edge add up to 1 (top 0.47 + 0.53, right 0.46 + 0.54, bottom 0.55 +
    // 0.45, left 0.52 + 0.48), so the arcs meet without straight pieces. Changing one radius means
    // changing its neighbour.
    const Corner topLeft{0.47, 0.48}, topRight{0.53, 0.46}, bottomRight{0.55, 0.54},
        bottomLeft{0.45, 0.52};
    // arcTo takes the bounding box of the whole ellipse, here built from its centre and radii.
    const auto box = [s](qreal cx, qreal cy, const Corner &c) {
        return QRectF((cx - c.rx) * s, (cy - c.ry) * s, 2 * c.rx * s, 2 * c.ry * s);
    };
    QPainterPath path;
    path.moveTo(topLeft.rx * s, 0);
    // Angles run counterclockwise from the right, so -90 sweeps clockwise. This arc goes from
    // (0.47 s, 0) to (s, 0.46 s), where the next one begins.
    path.arcTo(box(1 - topRight.rx, topRight.ry, topRight), 90, -90);
    path.arcTo(box(1 - bottomRight.rx, 1 - bottomRight.ry, bottomRight), 0, -90);
    path.arcTo(box(bottomLeft.rx, 1 - bottomLeft.ry, bottomLeft), 270, -90);
    path.arcTo(box(topLeft.rx, topLeft.ry, topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

QColor withAlpha(QColor color, qreal factor)
{
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

} // namespace

LogoMarkImage::LogoMarkImage(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void LogoMarkImage::setColor(QColor &slot, const QColor &color)
{
    if (slot == color)
        return;
    slot = color;
    m_dirty = true;
    update();
    emit lookChanged();
}

void LogoMarkImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item leaves the picture valid; only a new size needs a repaint.
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QRectF LogoMarkImage::paintedRect(qreal side)
{
    // In item coordinates the rectangle starts at a negative x and is wider than the mark, leaving
    // room for the shadow outside the item.
    return QRectF(-kShadowSpread, -kShadowSpread + kShadowOffset, side + 2 * kShadowSpread,
                  side + 2 * kShadowSpread);
}

QImage LogoMarkImage::picture(qreal s, qreal pixelRatio) const
{
    const QRectF area = paintedRect(s);
    // The image is sized in device pixels, while the ratio set on it lets the painter work in
    // logical units.
    QImage image((area.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin so that the item's (0, 0) lands inside the image, past the shadow's margin.
    painter.translate(-area.topLeft());
    painter.setPen(Qt::NoPen);

    // The shadow: a disc of the mark's size blurred by the spread, drawn as
    // a radial fade (full inside, half on the rim, none a spread beyond).
    const qreal radius = s / 2;
    const qreal outer = radius + kShadowSpread;
    const QPointF shadowCentre(s / 2, s / 2 + kShadowOffset);
    QRadialGradient shadow(shadowCentre, outer);
    // A mark with a radius below the spread would give a negative stop, and stops must lie between
    // 0 and 1.
    shadow.setColorAt(std::max<qreal>(0, (radius - kShadowSpread) / outer), m_shadow);
    shadow.setColorAt(radius / outer, withAlpha(m_shadow, 0.5));
    shadow.setColorAt(1, withAlpha(m_shadow, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCentre, outer, outer);

    // The body: a 140° gradient spanning the square's projection on its
    // direction.
    const QPainterPath outline = blob(s);
    const qreal angle = 140 * std::numbers::pi / 180;
    // At 140° the length is about 1.41 s, so the gradient runs from about (0.05 s, -0.04 s) at the
    // upper left to (0.95 s, 1.04 s) at the lower right, and the end colours fall level with the
    // square's corners.
    const qreal length = s * (std::sin(angle) + std::abs(std::cos(angle)));
    const QPointF half(std::sin(angle) * length / 2, -std::cos(angle) * length / 2);
    const QPointF centre(s / 2, s / 2);
    QLinearGradient body(centre - half, centre + half);
    body.setColorAt(0, m_light);
    body.setColorAt(0.52, m_middle);
    body.setColorAt(1, m_dark);
    painter.fillPath(outline, body);

    // The gloss, from the upper left.
    const QPointF glossCentre(0.30 * s, 0.26 * s);
    // The fade ends at 56 % of the distance to the farthest corner, (s, s): 0.56 * 1.02 s, about
    // 0.57 s.
    QRadialGradient gloss(glossCentre, 0.56 * std::hypot(0.70, 0.74) * s);
    gloss.setColorAt(0, m_gloss);
    gloss.setColorAt(1, withAlpha(m_gloss, 0));
    painter.fillPath(outline, gloss);
    return image;
}

QSGNode *LogoMarkImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    const qreal side = std::min(width(), height());
    // With no area to paint, the old node is deleted here before null is returned; a later
    // positive size builds a new one.
    if (side <= 0) {
        delete node;
        return nullptr;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    if (!node) {
        node = new PictureNode;
        // A new node has no picture yet, even if m_dirty was cleared for an earlier node.
        m_dirty = true;
    }
    // The ratio can change without a resize, for example when the window moves to a screen with
    // another scale.
    if (m_dirty || ratio != m_paintedRatio) {
        m_dirty = false;
        m_paintedRatio = ratio;
        node->show(window(), picture(side, ratio), paintedRect(side));
    } else {
        node->setRect(paintedRect(side));
    }
    return node;
}

} // namespace orvalo::ui
