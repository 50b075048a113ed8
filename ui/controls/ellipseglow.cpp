/*
 * Draws the glow as a ring of triangles that share the centre, letting the renderer blend the
 * vertex colours from centre to rim. Each setter ignores an unchanged value; otherwise it stores
 * the new one, schedules a repaint with update() and emits its signal. The repaint reaches
 * updatePaintNode, which creates the node once and afterwards rewrites all its vertices in place.
 */
#include "ui/controls/ellipseglow.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <cmath>
#include <numbers>

namespace orvalo::ui {

namespace {

// The vertex colour material expects colours already multiplied by their alpha. Pure red at alpha
// 0.2 becomes (51, 0, 0, 51), and a fully transparent colour becomes four zeros.
void setPremultiplied(QSGGeometry::ColoredPoint2D &vertex, float x, float y, const QColor &color)
{
    const float a = color.alphaF();
    vertex.set(x, y, uchar(std::lround(color.redF() * a * 255)),
               uchar(std::lround(color.greenF() * a * 255)),
               uchar(std::lround(color.blueF() * a * 255)), uchar(std::lround(a * 255)));
}

} // namespace

EllipseGlow::EllipseGlow(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt does not call updatePaintNode for the item.
    setFlag(ItemHasContents, true);
}

void EllipseGlow::setInnerColor(const QColor &color)
{
    if (m_inner == color)
        return;
    m_inner = color;
    update();
    emit innerColorChanged();
}

void EllipseGlow::setOuterColor(const QColor &color)
{
    if (m_outer == color)
        return;
    m_outer = color;
    update();
    emit outerColorChanged();
}

void EllipseGlow::setCenter(const QPointF &center)
{
    if (m_center == center)
        return;
    m_center = center;
    update();
    emit centerChanged();
}

void EllipseGlow::setRadiusX(qreal radius)
{
    // The comparison is relative, so starting from 0 any non-zero radius counts as a change.
    if (qFuzzyCompare(m_radiusX, radius))
        return;
    m_radiusX = radius;
    update();
    emit radiusXChanged();
}

void EllipseGlow::setRadiusY(qreal radius)
{
    if (qFuzzyCompare(m_radiusY, radius))
        return;
    m_radiusY = radius;
    update();
    emit radiusYChanged();
}

QSGNode *EllipseGlow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        // There is no index buffer: each triangle stores its own three vertices, 3 * 128 = 384 in
        // all, with the centre repeated.
        auto *geometry =
            new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 3 * kSegments);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        // This flag and OwnsMaterial below make the node delete both objects along with itself.
        node->setFlag(QSGNode::OwnsGeometry);
        auto *material = new QSGVertexColorMaterial;
        node->setMaterial(material);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    auto *vertices = node->geometry()->vertexDataAsColoredPoint2D();
    const float cx = float(m_center.x());
    const float cy = float(m_center.y());
    const auto rim = [&](int i) {
        // With 128 segments, i = 32 is a quarter turn and gives the point radiusY below the
        // centre, as y grows downwards. i = 128 comes back to the start and closes the ring.
        const double angle = 2 * std::numbers::pi * i / kSegments;
        return QPointF(cx + m_radiusX * std::cos(angle), cy + m_radiusY * std::sin(angle));
    };
    for (int i = 0; i < kSegments; ++i) {
        const QPointF a = rim(i);
        const QPointF b = rim(i + 1);
        setPremultiplied(vertices[3 * i], cx, cy, m_inner);
        setPremultiplied(vertices[3 * i + 1], float(a.x()), float(a.y()), m_outer);
        setPremultiplied(vertices[3 * i + 2], float(b.x()), float(b.y()), m_outer);
    }
    // The vertices were changed in place, so the renderer has to be told to take them up again.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace orvalo::ui
