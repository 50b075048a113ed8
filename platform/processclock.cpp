/*
 * Reads the process's start time from /proc/self/stat and subtracts it from the time since boot;
 * -1 means the file could not be read or was too short.
 */
#include "platform/processclock.h"

#include <QFile>
#include <QList>
#include <ctime>
#include <unistd.h>

namespace orvalo::platform {

qint64 millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may itself hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The start time is field 22 of the line, and fields[0] is field 3, so its index is 19.
    constexpr int kStartTimeField = 22 - 3;
    if (fields.size() <= kStartTimeField)
        return -1;
    // The kernel gives clock ticks since boot: at 100 ticks a second, 12345 is 123.45 s.
    const double startSeconds = fields[kStartTimeField].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    // CLOCK_BOOTTIME counts time spent suspended, as the start time does.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    return qint64((nowSeconds - startSeconds) * 1000.0);
}

} // namespace orvalo::platform
