/*
 * Turns a picture into a texture and draws it through one image node, made by the first successful
 * show, reused by later ones and removed by clear.
 */
#include "ui/controls/picturenode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace orvalo::ui {

PictureNode::PictureNode() = default;

PictureNode::~PictureNode()
{
    // Children are deleted by the base, after the texture is gone: take
    // the image node out first.
    clear();
}

bool PictureNode::show(QQuickWindow *window, const QImage &picture, const QRectF &rect)
{
    std::unique_ptr<QSGTexture> texture(
        window->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
    if (!texture) {
        clear();
        return false;
    }
    if (!m_node) {
        m_node = window->createImageNode();
        // The texture belongs to m_texture; were the node to own it too, it would be deleted
        // twice.
        m_node->setOwnsTexture(false);
        m_node->setFiltering(QSGTexture::Linear);
        appendChildNode(m_node);
    }
    m_node->setTexture(texture.get());
    m_node->setRect(rect);
    // The previous texture is freed here, after the node has been pointed at the new one.
    m_texture = std::move(texture);
    return true;
}

void PictureNode::setRect(const QRectF &rect)
{
    if (m_node)
        m_node->setRect(rect);
}

void PictureNode::clear()
{
    if (m_node) {
        removeChildNode(m_node);
        delete m_node;
        m_node = nullptr;
    }
    m_texture.reset();
}

} // namespace orvalo::ui
