#pragma once

#include <QObject>
#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

struct TaskWindowRequest
{
    QString taskTitle;
    int timeRemaining = 0;
    int progress = 0;
    QString eventType;
};

// The window's access to the task window commands. Failures are logged and
// never reach the caller.
class TaskWindowService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<void> openTaskWindow(TaskWindowRequest request);
    QCoro::Task<void> closeTaskWindow();
    QCoro::Task<bool> isTaskWindowOpen();
    QCoro::Task<void> resizeTaskWindow(double width, double height);
};

} // namespace orvalo::ui
