#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// An elliptic glow fading from `innerColor` at its centre to `outerColor`
// at its rim, drawn as a fan of vertex-coloured triangles. Without a GPU a
// gradient shader over the whole window costs more per frame than
// everything else on screen together; interpolated vertex colours cost
// about as little as a plain fill. Needs a graphics API: the software
// scene graph does not draw custom geometry.
class EllipseGlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor NOTIFY innerColorChanged)
    Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor NOTIFY outerColorChanged)
    Q_PROPERTY(QPointF center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(qreal radiusX READ radiusX WRITE setRadiusX NOTIFY radiusXChanged)
    Q_PROPERTY(qreal radiusY READ radiusY WRITE setRadiusY NOTIFY radiusYChanged)
public:
    explicit EllipseGlow(QQuickItem *parent = nullptr);

    QColor innerColor() const { return m_inner; }
    void setInnerColor(const QColor &color);
    QColor outerColor() const { return m_outer; }
    void setOuterColor(const QColor &color);
    QPointF center() const { return m_center; }
    void setCenter(const QPointF &center);
    qreal radiusX() const { return m_radiusX; }
    void setRadiusX(qreal radius);
    qreal radiusY() const { return m_radiusY; }
    void setRadiusY(qreal radius);

    // Triangles of the fan: centre, then pairs of neighbouring rim points.
    static constexpr int kSegments = 128;

signals:
    void innerColorChanged();
    void outerColorChanged();
    void centerChanged();
    void radiusXChanged();
    void radiusYChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QColor m_inner = Qt::white;
    QColor m_outer = Qt::transparent;
    QPointF m_center;
    qreal m_radiusX = 0;
    qreal m_radiusY = 0;
};

} // namespace orvalo::ui
