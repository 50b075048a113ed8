#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// Whether an assistive technology (a screen reader, a test driving the
// accessibility bus) is listening. Items that exist only to be read on the
// bus are made while it is, and not otherwise.
class AccessibilityState : public QObject, public QAccessible::ActivationObserver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit AccessibilityState(QObject *parent = nullptr);
    ~AccessibilityState() override;

    bool active() const { return QAccessible::isActive(); }
    void accessibilityActiveChanged(bool active) override;

signals:
    void activeChanged();
};

} // namespace orvalo::ui
