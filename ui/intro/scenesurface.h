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
// the window beneath, and its top corners are cut to `topRadius`. Where the
// platform cannot place a window inside another (offscreen, framebuffers),
// the content is drawn in the item's own window.
class SceneSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    // Whether the content draws in a window of its own.
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
public:
    static bool platformEmbedsWindows();

    explicit SceneSurface(QQuickItem *parent = nullptr);
    ~SceneSurface() override;

    QQuickItem *content() const { return m_content; }
    void setContent(QQuickItem *content);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal topRadius() const { return m_topRadius; }
    void setTopRadius(qreal radius);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);

    // The surface's own window, while embedded.
    QQuickWindow *surfaceWindow() const { return m_surface.get(); }

signals:
    void contentChanged();
    void colorChanged();
    void topRadiusChanged();
    void embeddedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QQuickItem *holder();
    void attach(QQuickWindow *host);
    void place();
    void updateMask();

    std::unique_ptr<QQuickWindow> m_surface;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickWindow> m_host;
    QMetaObject::Connection m_hostFrames;
    QColor m_color = Qt::black;
    qreal m_topRadius = 0;
    bool m_embedded;
    QRect m_placed;
};

} // namespace orvalo::ui
