#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// A dropdown of `height` opens on its preferred side of the control it drops
// from (below, or above when `preferAbove`) unless the room there is short of
// it and the other side has more; it is as tall as the room it gets, between
// 80 px and `height`, and scrolls when that is less than it needs.
struct DropdownPlacement
{
    bool downwards = true;
    qreal height = 0;
};
DropdownPlacement placeDropdown(qreal roomBelow, qreal roomAbove, qreal height,
                                bool preferAbove = false);

// placeDropdown() for the dropdowns' QML.
class Dropdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    using QObject::QObject;
    Q_INVOKABLE bool opensDown(qreal roomBelow, qreal roomAbove, qreal height,
                               bool preferAbove) const
    {
        return placeDropdown(roomBelow, roomAbove, height, preferAbove).downwards;
    }
    Q_INVOKABLE qreal heightFor(qreal roomBelow, qreal roomAbove, qreal height,
                                bool preferAbove) const
    {
        return placeDropdown(roomBelow, roomAbove, height, preferAbove).height;
    }
};

} // namespace orvalo::ui
