#include "atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // Held until the file is renamed or removed: a lock nobody holds marks a file
    // left behind by a writer that died (see removeAbandonedTemporaries).
    ::flock(temp.handle(), LOCK_EX);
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

int removeAbandonedTemporaries(const QString &path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    // Exactly the names writeFileAtomically() gives its temporary files.
    const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
                                  QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened = {};
        struct stat named = {};
        // A writer still at work holds the lock; a dead one's lock went with it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            S_ISREG(opened.st_mode) && opened.st_uid == ::getuid() &&
            ::lstat(file.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev && ::unlink(file.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace orvalo::platform
