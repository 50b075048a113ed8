#include "taskdragprovider.h"

namespace orvalo::ui {

TaskDragProvider::TaskDragProvider(QObject *parent) : QObject(parent) {}

void TaskDragProvider::updateLabel(bool wasVisible)
{
    if (labelVisible() != wasVisible)
        emit labelVisibleChanged();
}

void TaskDragProvider::setDraggingTask(std::optional<DraggedTask> task)
{
    const bool wasVisible = labelVisible();
    m_task = std::move(task);
    if (!m_task) {
        // Ending a drag also ends its preview and forgets the pointer.
        if (m_preview.isValid()) {
            m_preview = QVariant();
            emit dragPreviewChanged();
        }
        m_pointer.reset();
    }
    emit draggingTaskChanged();
    updateLabel(wasVisible);
}

void TaskDragProvider::setDragPreview(const QVariant &preview)
{
    const bool wasVisible = labelVisible();
    m_preview = preview;
    emit dragPreviewChanged();
    updateLabel(wasVisible);
}

void TaskDragProvider::trackPointer(const QPointF &position)
{
    if (!m_task)
        return;
    const bool wasVisible = labelVisible();
    m_pointer = position;
    emit pointerChanged();
    updateLabel(wasVisible);
}

} // namespace orvalo::ui
