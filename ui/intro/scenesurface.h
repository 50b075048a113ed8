#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickWindow;

namespace orvalo::ui {

// Shows its `content` in a native window of its own, laid over the item's
// place in the window. Without a GPU every frame of a window is drawn in
// full, so a small endless animation in a large window costs as much as
// redrawing the whole window each frame; in a window of its own only the
// animation's pixels are drawn. The surface ignores input, which reaches
// the window beneath, and its top corners are cut to `topRadius`.
class SceneSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
public:
    explicit SceneSurface(QQuickItem *parent = nullptr);
    ~SceneSurface() override;

    QQuickItem *content() const { return m_content; }
    void setContent(QQuickItem *content);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal topRadius() const { return m_topRadius; }
    void setTopRadius(qreal radius);

    // The surface's own window (tests).
    QQuickWindow *surfaceWindow() const { return m_surface.get(); }

signals:
    void contentChanged();
    void colorChanged();
    void topRadiusChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void attach(QQuickWindow *host);
    void place();
    void updateMask();

    std::unique_ptr<QQuickWindow> m_surface;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickWindow> m_host;
    QMetaObject::Connection m_hostFrames;
    QColor m_color = Qt::black;
    qreal m_topRadius = 0;
    QRect m_placed;
};

} // namespace orvalo::ui
