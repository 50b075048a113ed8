/*
 * Compares Qt Quick's chosen graphics API with the software one once, at construction.
 */
#include "ui/controls/scenegraphinfo.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace orvalo::ui {

SceneGraphInfo::SceneGraphInfo(QObject *parent)
    : QObject(parent), m_software(QQuickWindow::graphicsApi() == QSGRendererInterface::Software)
{}

} // namespace orvalo::ui
