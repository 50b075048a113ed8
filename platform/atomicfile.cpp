#include "atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvalo::platform {
namespace {
void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

QString writeFileAtomically(const QString &path, const QByteArray &data)
{
    const QFileInfo target(path);
    // QTemporaryFile creates its file with owner-only permissions, so the
    // content is never readable by others, not even before the rename.
    QTemporaryFile temp(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    temp.setAutoRemove(true);
    if (!temp.open())
        return temp.errorString();
    if (temp.write(data) != data.size() || !temp.flush())
        return temp.errorString();
    if (::fsync(temp.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    temp.setAutoRemove(false);
    syncDirectory(target.absolutePath());
    return {};
}

} // namespace orvalo::platform
