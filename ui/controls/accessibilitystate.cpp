/*
 * Observes Qt's accessibility activation for as long as it lives and emits activeChanged, upon
 * which bindings read active() afresh.
 */
#include "ui/controls/accessibilitystate.h"

namespace orvalo::ui {

AccessibilityState::AccessibilityState(QObject *parent) : QObject(parent)
{
    QAccessible::installActivationObserver(this);
}

AccessibilityState::~AccessibilityState()
{
    QAccessible::removeActivationObserver(this);
}

void AccessibilityState::accessibilityActiveChanged(bool)
{
    emit activeChanged();
}

} // namespace orvalo::ui
