/*
 * Wraps Qt Quick's accessibility interface of each control so that an item which is off also reads
 * as disabled. reportDisabledControls() registers controlsWithState(), which Qt then calls when it
 * needs an interface for an object. That function queries the same object again with s_making set,
 * so it declines the inner call and Qt Quick's own interface comes back as the base. The wrapper
 * forwards its calls to that base and changes the answer only in state().
 */
#include "ui/controls/disabledstate.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>

namespace orvalo::ui {

namespace {

// Qt Quick's own interface for a control, with its state completed.
class WithDisabledState : public QAccessibleInterface
{
public:
    // `base` must not be null. Its id is taken now because the destructor releases the base
    // through the accessibility cache by id, not with delete.
    WithDisabledState(QQuickItem *item, QAccessibleInterface *base)
        : m_item(item), m_base(base), m_baseId(QAccessible::uniqueId(base))
    {}
    ~WithDisabledState() override
    {
        // Qt Quick's interface was made into the cache on its own; it goes
        // with this one.
        if (m_baseId)
            QAccessible::deleteAccessibleInterface(m_baseId);
    }

    // The guarded pointer turns null once the item is destroyed, and the base is then not asked.
    bool isValid() const override { return m_item && m_base->isValid(); }
    QObject *object() const override { return m_base->object(); }
    QWindow *window() const override { return m_base->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_base->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_base->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_base->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_base->parent(); }
    QAccessibleInterface *child(int index) const override { return m_base->child(index); }
    int childCount() const override { return m_base->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_base->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_base->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_base->setText(t, text); }
    QRect rect() const override { return m_base->rect(); }
    QAccessible::Role role() const override { return m_base->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State state = m_base->state();
        // isEnabled() is also false when an ancestor is disabled, so a button inside a disabled
        // panel reads as disabled too.
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return m_base->interface_cast(type);
    }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_base;
    QAccessible::Id m_baseId;
};

// True while the factory queries Qt for the base; without it that query would enter the factory
// again and recurse without end.
bool s_making = false;

QAccessibleInterface *controlsWithState(const QString &, QObject *object)
{
    // Only controls the user acts on; everything else is Qt Quick's as it is.
    if (s_making || !object || !object->inherits("QQuickControl"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    // Qt Quick's own factory makes its interface (and keeps it in the cache).
    s_making = true;
    QAccessibleInterface *base = QAccessible::queryAccessibleInterface(object);
    s_making = false;
    if (!base)
        return nullptr;
    return new WithDisabledState(item, base);
}

} // namespace

void reportDisabledControls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(controlsWithState);
}

} // namespace orvalo::ui
