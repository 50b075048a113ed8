#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The product's mark as one small picture: a soft blob in a 140° gradient,
// a glossy highlight and its shadow 6 px below, painted once for the size
// and the screen's pixel ratio and shown as a texture. Drawn as vector
// shapes it would cost two gradient shaders of its own, which without a GPU
// take more memory and start-up time than the whole task list. The shadow
// spreads beyond the item's square.
class LogoMarkImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor light MEMBER m_light WRITE setLight NOTIFY lookChanged)
    Q_PROPERTY(QColor middle MEMBER m_middle WRITE setMiddle NOTIFY lookChanged)
    Q_PROPERTY(QColor dark MEMBER m_dark WRITE setDark NOTIFY lookChanged)
    Q_PROPERTY(QColor gloss MEMBER m_gloss WRITE setGloss NOTIFY lookChanged)
    Q_PROPERTY(QColor shadow MEMBER m_shadow WRITE setShadow NOTIFY lookChanged)
public:
    explicit LogoMarkImage(QQuickItem *parent = nullptr);

    void setLight(const QColor &color) { setColor(m_light, color); }
    void setMiddle(const QColor &color) { setColor(m_middle, color); }
    void setDark(const QColor &color) { setColor(m_dark, color); }
    void setGloss(const QColor &color) { setColor(m_gloss, color); }
    void setShadow(const QColor &color) { setColor(m_shadow, color); }

    // How far the shadow reaches beyond the mark, and how far down it sits.
    static constexpr qreal kShadowSpread = 18;
    static constexpr qreal kShadowOffset = 6;

    // The area painted for a mark of side `side`, in item coordinates.
    static QRectF paintedRect(qreal side);
    // The mark of side `side` on a transparent picture covering paintedRect.
    QImage picture(qreal side, qreal pixelRatio) const;

signals:
    void lookChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setColor(QColor &slot, const QColor &color);

    QColor m_light;
    QColor m_middle;
    QColor m_dark;
    QColor m_gloss;
    QColor m_shadow;
    bool m_dirty = true;
    qreal m_paintedRatio = 0;
};

} // namespace orvalo::ui
