/*
 * Starts xdg-open as a detached process with the URL as its argument; only a failure to find or
 * start the program is reported.
 */
#include "urlopener.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvalo::platform {

QString openWithSystem(const QUrl &url)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return QStringLiteral("xdg-open not found");
    QProcess process;
    process.setProgram(program);
    // No shell is involved, so characters such as & in the URL need no quoting.
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    // Keeps the opener off this program's own standard streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return process.errorString();
    return {};
}

} // namespace orvalo::platform
