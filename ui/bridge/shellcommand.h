#pragma once

#include "ui/bridge/operationerror.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <qcorotask.h>

namespace orvalo::ui {

// A failed call: the shell's (or the bridge's) one message.
class CommandError : public OperationError
{
public:
    using OperationError::OperationError;
};

// The one generic call into the shell: runs the named command and resumes
// the caller on its own thread with the answer; throws CommandError.
QCoro::Task<QJsonValue> invokeCommand(QString name, QJsonObject args = {});

} // namespace orvalo::ui
