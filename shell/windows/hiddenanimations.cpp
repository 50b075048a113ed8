#include "hiddenanimations.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace orvalo::shell {
namespace {

// Qt Quick's animation types share this base; it is not public API, so it
// is matched by name through the meta-object system. Animators (OpacityAnimator
// and the like) ignore pausing in Qt 6.4: an endless one must bind its
// `running` to the window's visibility itself.
bool isAnimation(const QObject *object)
{
    return object && object->inherits("QQuickAbstractAnimation");
}

// Animations inside a group run and pause with their group only.
void collectRunning(QQuickItem *item, QList<QPointer<QObject>> &out)
{
    for (QObject *child : item->children()) {
        if (isAnimation(child) && !isAnimation(child->parent()) &&
            child->property("running").toBool() && !child->property("paused").toBool())
            out.append(child);
    }
    for (QQuickItem *childItem : item->childItems())
        collectRunning(childItem, out);
}

class HiddenAnimations : public QObject
{
public:
    explicit HiddenAnimations(QQuickWindow *window) : QObject(window), m_window(window)
    {
        connect(window, &QWindow::visibilityChanged, this, &HiddenAnimations::update);
        // An interface built while the window is hidden starts hidden too.
        connect(window->contentItem(), &QQuickItem::childrenChanged, this, [this] {
            if (m_hidden)
                pauseRunning();
        });
        update(window->visibility());
    }

private:
    void update(QWindow::Visibility visibility)
    {
        // A window being destroyed hides after its items are gone.
        if (!m_window->contentItem())
            return;
        const bool hidden = visibility == QWindow::Hidden || visibility == QWindow::Minimized;
        if (hidden == m_hidden)
            return;
        m_hidden = hidden;
        if (hidden) {
            pauseRunning();
            return;
        }
        const QList<QPointer<QObject>> paused = std::exchange(m_paused, {});
        for (const QPointer<QObject> &animation : paused) {
            if (animation)
                animation->setProperty("paused", false);
        }
    }

    void pauseRunning()
    {
        // A window being destroyed lets its items go after its content item.
        QQuickItem *content = m_window->contentItem();
        if (!content)
            return;
        QList<QPointer<QObject>> running;
        collectRunning(content, running);
        for (const QPointer<QObject> &animation : std::as_const(running))
            animation->setProperty("paused", true);
        m_paused += running;
    }

    QQuickWindow *m_window;
    bool m_hidden = false;
    QList<QPointer<QObject>> m_paused;
};

} // namespace

void pauseAnimationsWhileHidden(QQuickWindow *window)
{
    new HiddenAnimations(window);
}

} // namespace orvalo::shell
