#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

// What a task dragged from the list carries.
struct DraggedTask
{
    // A gadget rather than a QObject: it is copied by value and has no signals of its own, so
    // changes are announced by the provider.
    Q_GADGET
    QML_VALUE_TYPE(draggedTask)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString categoryId MEMBER categoryId)
    Q_PROPERTY(QString group MEMBER group)
    Q_PROPERTY(int estimateMinutes MEMBER estimateMinutes)
    Q_PROPERTY(QString scheduleId MEMBER scheduleId)
    Q_PROPERTY(double scheduleDurationMs MEMBER scheduleDurationMs)
public:
    QString id;
    QString title;
    QString categoryId; // empty: none
    QString group;
    int estimateMinutes = 30;
    QString scheduleId;             // empty: not scheduled
    // A double, as QML numbers are; a 32-bit int of milliseconds would overflow after about 24
    // days.
    double scheduleDurationMs = -1; // negative: not scheduled

    friend bool operator==(const DraggedTask &, const DraggedTask &) = default;
};

struct Task;
// What a drag of this task carries.
DraggedTask draggedTaskOf(const Task &task);

// The task being dragged between the task list and the calendar, and the
// floating title label that follows the pointer meanwhile.
class TaskDragProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingTaskChanged)
    Q_PROPERTY(orvalo::ui::DraggedTask draggingTask READ draggingTask NOTIFY draggingTaskChanged)
    Q_PROPERTY(QVariant dragPreview READ dragPreview WRITE setDragPreview NOTIFY dragPreviewChanged)
    Q_PROPERTY(qreal pointerX READ pointerX NOTIFY pointerChanged)
    Q_PROPERTY(qreal pointerY READ pointerY NOTIFY pointerChanged)
    Q_PROPERTY(bool labelVisible READ labelVisible NOTIFY labelVisibleChanged)
public:
    // No default: QML would make an instance of its own rather than ask
    // create() for the window's.
    explicit TaskDragProvider(QObject *parent);
    static TaskDragProvider *create(QQmlEngine *qml, QJSEngine *js);

    bool dragging() const { return m_task.has_value(); }
    // Outside a drag this is a default DraggedTask with an empty id and 30 minutes, so ask
    // dragging() to tell the two apart.
    DraggedTask draggingTask() const { return m_task.value_or(DraggedTask{}); }
    QVariant dragPreview() const { return m_preview; }
    // The origin until the first movement is reported; labelVisible keeps the label hidden until
    // then.
    QPointF pointer() const { return m_pointer.value_or(QPointF()); }
    qreal pointerX() const { return pointer().x(); }
    qreal pointerY() const { return pointer().y(); }
    // Needs a task and a known pointer, and gives way to a valid preview. A drag that has just
    // begun shows no label before its first trackPointer.
    bool labelVisible() const { return m_task && !m_preview.isValid() && m_pointer; }

    void setDraggingTask(std::optional<DraggedTask> task);
    // Overload for QML, which has no way to build a std::optional; clearDraggingTask stands for
    // the nullopt case.
    Q_INVOKABLE void setDraggingTask(const DraggedTask &task)
    {
        setDraggingTask(std::optional(task));
    }
    Q_INVOKABLE void clearDraggingTask() { setDraggingTask(std::nullopt); }
    void setDragPreview(const QVariant &preview);
    // An invalid QVariant means that there is no preview.
    Q_INVOKABLE void clearDragPreview() { setDragPreview(QVariant()); }
    // Every drag movement over the window reports the pointer here.
    Q_INVOKABLE void trackPointer(const QPointF &position);

signals:
    void draggingTaskChanged();
    void dragPreviewChanged();
    void pointerChanged();
    void labelVisibleChanged();

private:
    void updateLabel(bool wasVisible);

    std::optional<DraggedTask> m_task;
    QVariant m_preview;
    std::optional<QPointF> m_pointer;
};

} // namespace orvalo::ui
