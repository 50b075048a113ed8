#pragma once

#include <QImage>
#include <QSGNode>
#include <memory>

class QQuickWindow;
class QSGImageNode;
class QSGTexture;

namespace orvalo::ui {

// A picture shown as a texture of its own. The node keeps the texture and
// not the picture, and lets go of the texture when it is destroyed, on the
// thread that renders: an item must not free a texture a frame in flight
// may still draw.
class PictureNode : public QSGNode
{
public:
    PictureNode();
    ~PictureNode() override;

    // Shows `picture` over `rect` (item coordinates). Answers false, showing
    // nothing, when the window could not make a texture of it.
    bool show(QQuickWindow *window, const QImage &picture, const QRectF &rect);
    // Moves the picture shown.
    void setRect(const QRectF &rect);
    // Shows nothing and holds nothing.
    void clear();
    bool isEmpty() const { return !m_node; }

private:
    QSGImageNode *m_node = nullptr;
    // Outlives the node's use of it: the node is a child, deleted first.
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace orvalo::ui
