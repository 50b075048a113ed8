#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// What the scene graph will draw with, known before any window has drawn
// its first frame (the attached GraphicsInfo only knows after, so a choice
// bound to it is made twice, and the first frame drawn the wrong way).
class SceneGraphInfo : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SceneGraph)
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    // The software scene graph: QPainter, no shaders, no custom geometry.
    Q_PROPERTY(bool software READ software CONSTANT)
public:
    explicit SceneGraphInfo(QObject *parent = nullptr);

    bool software() const { return m_software; }

private:
    bool m_software;
};

} // namespace orvalo::ui
