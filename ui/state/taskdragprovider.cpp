/*
 * Holds the task being dragged and works out when its floating label shows: while there is a task,
 * a known pointer position and no preview. Each change reads labelVisible() before it touches a
 * member and hands the old value to updateLabel(), which signals only a real difference.
 */
#include "taskdragprovider.h"

#include "ui/api/planningrecords.h"

namespace orvalo::ui {

DraggedTask draggedTaskOf(const Task &task)
{
    DraggedTask dragged;
    dragged.id = task.id;
    dragged.title = task.title;
    dragged.categoryId = task.categoryId.value_or(QString());
    dragged.group = task.group;
    dragged.estimateMinutes = task.minutes();
    // A slot from 09:00 to 09:30 gives 1800000 ms; a task without one keeps the empty id and the
    // -1.
    if (task.schedule) {
        dragged.scheduleId = task.schedule->id;
        dragged.scheduleDurationMs =
            double(task.schedule->startDate.msecsTo(task.schedule->endDate));
    }
    return dragged;
}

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
        // Otherwise the next drag's label would show at the old position before its first
        // trackPointer().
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
