/*
 * Installs an update package as a new folder under versions/ and makes it the one in use by
 * replacing the link `current`. installPackage() unpacks into a hidden folder, syncs it to disk,
 * renames it to its final name and only then switches the link, so a failure before the switch
 * leaves the version in use as it was. Unpacker checks and writes the archive's entries, while
 * InstallPlace knows the layout on disk. Failures surface as UpdateError, and old versions are
 * cleared last.
 */
#include "updateinstall.h"

#include "platform/semver.h"
#include "platform/updatefacility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

namespace orvalo::platform {
namespace {

// The leading dot keeps unfinished work apart from finished versions, whose names begin with a
// digit. installPackage() finds leftovers of earlier runs by these two prefixes.
constexpr auto kIncomingPrefix = ".incoming-";
constexpr auto kLinkPrefix = ".current-";
constexpr auto kProgram = "bin/orvalo";

const char *const kDamaged = "O pacote de atualização está danificado; nada foi instalado.";
const char *const kDiskFull = "Não há espaço livre no disco para instalar a atualização.";
const char *const kDiskError = "Não foi possível gravar a atualização no disco.";

[[noreturn]] void fail(const char *message, const QString &detail)
{
    throw UpdateError(QString::fromUtf8(message), QStringLiteral("install: ") + detail);
}

// Takes the error as a value because calls made on the way here, such as close(), may change
// errno. A used-up quota (EDQUOT) counts as a full disk.
[[noreturn]] void failDisk(int error, const QString &what)
{
    fail(error == ENOSPC || error == EDQUOT ? kDiskFull : kDiskError,
         what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Works for folders as well as files: syncing a folder is what makes the names created or renamed
// in it last through a power cut. The error is saved before close() can overwrite it.
void syncPath(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failDisk(errno, QStringLiteral("open ") + path);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        failDisk(error, QStringLiteral("fsync ") + path);
}

QString randomTag()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// The entry's path inside the package's top folder, or empty for the top
// folder itself. Refuses what could reach outside the new folder.
QString innerPath(const QString &name, QString &top)
{
    // `top` is shared by all entries of a package: the first one sets it and the rest must match.
    // "./app/bin/orvalo" sets it to "app" and returns "bin/orvalo"; a later "other/x" is refused,
    // as are "app/../x" and "app//x".
    QString path = name;
    while (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty() || path.startsWith(u'/'))
        fail(kDamaged, QStringLiteral("entry \"%1\" has no place in the package").arg(name));
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            fail(kDamaged, QStringLiteral("entry \"%1\" leaves the package").arg(name));
    if (top.isEmpty())
        top = parts.first();
    else if (parts.first() != top)
        fail(kDamaged, QStringLiteral("entry \"%1\" is outside the top folder %2").arg(name, top));
    return parts.mid(1).join(u'/');
}

struct ArchiveCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};

class Unpacker
{
public:
    // `onStep` is kept by reference, so the function passed in must outlive the Unpacker.
    Unpacker(QString folder, const std::function<void(InstallStep)> &onStep)
        : m_folder(std::move(folder)), m_onStep(onStep)
    {}

    void unpack(const QString &package)
    {
        // Owned here so that the reader is freed when one of the checks below throws.
        std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_format_tar(reader.get());
        if (archive_read_open_filename(reader.get(), native(package).constData(), 1 << 16) !=
            ARCHIVE_OK)
            fail(kDamaged, QString::fromLocal8Bit(archive_error_string(reader.get())));
        QString top;
        archive_entry *entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            // Warnings count as damage too: only ARCHIVE_OK lets an entry through.
            if (status != ARCHIVE_OK)
                fail(kDamaged, QString::fromLocal8Bit(archive_error_string(reader.get())));
            const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry)
                                                       ? archive_entry_pathname_utf8(entry)
                                                       : archive_entry_pathname(entry));
            const QString inner = innerPath(name, top);
            // The top folder has no place of its own, since `m_folder` stands in for it.
            if (inner.isEmpty())
                continue;
            placeEntry(reader.get(), entry, inner);
        }
        // `top` is still empty only when the archive had no entries.
        if (top.isEmpty())
            fail(kDamaged, QStringLiteral("the package is empty"));
    }

    // Every folder, deepest first, then the new folder itself.
    void syncFolders()
    {
        // Call after unpack(), which fills `m_folders`. Depth is the number of slashes, so
        // "share/icons/a" (2) is synced before "share" (0). File contents were synced as each was
        // written; this secures the names, links included.
        QStringList folders(m_folders.begin(), m_folders.end());
        std::sort(folders.begin(), folders.end(),
                  [](const QString &a, const QString &b) { return a.count(u'/') > b.count(u'/'); });
        for (const QString &folder : folders)
            syncPath(m_folder + u'/' + folder);
        syncPath(m_folder);
    }

private:
    // Creates each missing level in turn: "a/b/c" makes "a", "a/b" and "a/b/c" and records all
    // three. The link check comes first, because a path through a link made earlier would write
    // wherever that link points. Folder modes in the archive are not used.
    void makeFolders(const QString &inner)
    {
        QString path;
        for (const QString &part : inner.split(u'/')) {
            path = path.isEmpty() ? part : path + u'/' + part;
            if (m_links.contains(path))
                fail(kDamaged, QStringLiteral("entry under the link %1").arg(path));
            if (m_folders.contains(path))
                continue;
            if (::mkdir(native(m_folder + u'/' + path).constData(), 0755) != 0 && errno != EEXIST)
                failDisk(errno, QStringLiteral("mkdir ") + path);
            m_folders.insert(path);
        }
    }

    void placeEntry(archive *reader, archive_entry *entry, const QString &inner)
    {
        // Parents are made here, so a package need not list its folders, nor list them before
        // their files.
        const QString parent = inner.section(u'/', 0, -2);
        if (!parent.isEmpty())
            makeFolders(parent);
        const QString target = m_folder + u'/' + inner;
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            makeFolders(inner);
            return;
        case AE_IFLNK:
            return placeLink(inner, QString::fromUtf8(archive_entry_symlink(entry)));
        case AE_IFREG:
            // Hard links also arrive as regular files; they fall through to the refusal below.
            if (!archive_entry_hardlink(entry))
                return placeFile(reader, target, archive_entry_perm(entry));
            [[fallthrough]];
        default:
            fail(kDamaged,
                 QStringLiteral("entry %1 is neither a file, a folder nor a link").arg(inner));
        }
    }

    // A link stays inside the new folder, so that nothing of it can point
    // at another version or out of the install.
    void placeLink(const QString &inner, const QString &to)
    {
        const QString parent = inner.section(u'/', 0, -2);
        // The target is worked out as text, from the folder that holds the link. For "lib/x",
        // "../share/y" becomes "share/y" and passes, while "../../y" becomes "../y" and is
        // refused.
        const QString resolved = QDir::cleanPath(parent.isEmpty() ? to : parent + u'/' + to);
        if (to.isEmpty() || to.startsWith(u'/') || resolved == u".." ||
            resolved.startsWith(QLatin1String("../")))
            fail(kDamaged, QStringLiteral("link %1 points outside the package").arg(inner));
        // Files are in neither set; for a name already taken by a file, symlink() itself fails
        // with EEXIST.
        if (m_links.contains(inner) || m_folders.contains(inner))
            fail(kDamaged, QStringLiteral("entry %1 twice").arg(inner));
        if (::symlink(native(to).constData(), native(m_folder + u'/' + inner).constData()) != 0)
            failDisk(errno, QStringLiteral("symlink ") + inner);
        m_links.insert(inner);
    }

    void placeFile(archive *reader, const QString &target, mode_t mode)
    {
        // Executable or not, never set-id: a package runs as the user only.
        const mode_t safeMode = (mode & 0111) ? 0755 : 0644;
        // O_EXCL makes a second entry of the same name fail instead of overwriting the first. Only
        // the execute bits of the archive's mode count: 0700 becomes 0755 and 0600 becomes 0644,
        // before the umask.
        const int fd = ::open(native(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, safeMode);
        if (fd < 0)
            failDisk(errno, QStringLiteral("create ") + target);
        // The caller's errno is evaluated as an argument, so it is read before close() runs.
        const auto closeAndFail = [fd](int error, const QString &what) {
            ::close(fd);
            failDisk(error, what);
        };
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        la_int64_t end = 0;
        for (;;) {
            const int status = archive_read_data_block(reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status != ARCHIVE_OK) {
                ::close(fd);
                fail(kDamaged, QString::fromLocal8Bit(archive_error_string(reader)));
            }
            const char *bytes = static_cast<const char *>(block);
            for (size_t done = 0; done < size;) {
                // pwrite() may take only part of a block: if 4 of 10 bytes go through, the next
                // turn writes the other 6 at offset + 4. Writing by offset leaves gaps between
                // sparse blocks as holes, which read as zeros.
                const ssize_t written = ::pwrite(fd, bytes + done, size - done, offset + done);
                if (written < 0) {
                    if (errno == EINTR)
                        continue;
                    closeAndFail(errno, QStringLiteral("write ") + target);
                }
                done += size_t(written);
            }
            end = std::max<la_int64_t>(end, offset + la_int64_t(size));
        }
        // Sparse files end in a hole that no block writes.
        if (::ftruncate(fd, end) != 0)
            closeAndFail(errno, QStringLiteral("truncate ") + target);
        if (::fsync(fd) != 0)
            closeAndFail(errno, QStringLiteral("fsync ") + target);
        // A late write error can still show up here, so the file counts as written only after this
        // succeeds.
        if (::close(fd) != 0)
            failDisk(errno, QStringLiteral("close ") + target);
        if (m_onStep)
            m_onStep(InstallStep::FileWritten);
    }

    QString m_folder;
    const std::function<void(InstallStep)> &m_onStep;
    QSet<QString> m_folders;
    QSet<QString> m_links;
};

void step(const std::function<void(InstallStep)> &onStep, InstallStep done)
{
    if (onStep)
        onStep(done);
}

// Removes the entries whose name starts with `prefix`, except those in `keep`; an empty prefix
// matches every name. Hidden is needed for the dotted work names and System for links whose target
// is gone. What cannot be removed stays, without an error.
void removeEntries(const QString &folder, const QString &prefix, const QSet<QString> &keep = {})
{
    const QDir dir(folder);
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (!info.fileName().startsWith(prefix) || keep.contains(info.fileName()))
            continue;
        // A link to a folder is deleted as a link; going into it would empty the folder it points
        // to.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

} // namespace

InstallPlace::InstallPlace(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

// Walks up from the program: "/opt/app/versions/1.2.0/bin/orvalo" gives the root "/opt/app". Each
// cdUp() moves `dir`, so the order of the tests matters. A path through `current` is not
// recognised, because its folder is not under versions/; pass the resolved path.
std::optional<InstallPlace> InstallPlace::ofExecutable(const QString &executable)
{
    const QFileInfo program(executable);
    QDir dir = program.absoluteDir(); // versions/<version>/bin
    if (program.fileName() != QLatin1String("orvalo") || dir.dirName() != QLatin1String("bin") ||
        !dir.cdUp()) // versions/<version>
        return std::nullopt;
    const QString version = dir.dirName();
    if (!dir.cdUp() || dir.dirName() != QLatin1String("versions") || !dir.cdUp())
        return std::nullopt;
    InstallPlace place(dir.absolutePath());
    if (!QFileInfo(place.currentLink()).isSymLink() || !SemanticVersion::parse(version))
        return std::nullopt;
    return place;
}

QString InstallPlace::versionsFolder() const
{
    return m_root + QStringLiteral("/versions");
}

QString InstallPlace::versionFolder(const QString &version) const
{
    return versionsFolder() + u'/' + version;
}

QString InstallPlace::currentLink() const
{
    return m_root + QStringLiteral("/current");
}

QString InstallPlace::downloadsFolder() const
{
    return m_root + QStringLiteral("/downloads");
}

// symLinkTarget() answers an absolute path even for a relative link, so the root must be absolute
// for the comparison to hold. Empty when there is no link or it leads elsewhere; whether the
// folder exists is not checked.
QString InstallPlace::currentVersion() const
{
    const QString target = QFile::symLinkTarget(currentLink());
    if (target.isEmpty() || QFileInfo(target).absolutePath() != versionsFolder())
        return {};
    return QFileInfo(target).fileName();
}

QString InstallPlace::currentProgram() const
{
    const QFileInfo program(currentLink() + u'/' + QLatin1String(kProgram));
    if (!program.isFile() || !program.isExecutable())
        return {};
    // Resolves `current`, so the answer names the version's own folder and still means that
    // version after a later switch.
    return program.canonicalFilePath();
}

void installPackage(const InstallPlace &place, const QString &package, const QString &version,
                    const QString &running, const std::function<void(InstallStep)> &onStep)
{
    // The version becomes a folder name and part of a link target; the form parse() accepts has no
    // slash in it.
    if (!SemanticVersion::parse(version))
        fail(kDamaged, QStringLiteral("\"%1\" is not a version").arg(version));
    const QString versions = place.versionsFolder();
    if (!QDir().mkpath(versions))
        failDisk(errno, QStringLiteral("mkdir ") + versions);
    // These take away every unfinished folder and link, whoever made them, so two installs must
    // not run on one root at the same time.
    removeEntries(versions, QLatin1String(kIncomingPrefix));
    removeEntries(place.root(), QLatin1String(kLinkPrefix));
    step(onStep, InstallStep::Prepared);
    // Keeps the new version, the one it replaced and the one still running. With 1.0.0, 1.1.0 and
    // 1.2.0 present, 1.2.0 current and 1.1.0 running, installing 1.3.0 removes only 1.0.0.
    const auto keepOnly = [&](const QString &previous) {
        QSet<QString> keep{version, previous, running};
        keep.remove(QString());
        removeEntries(versions, QString(), keep);
        step(onStep, InstallStep::Cleaned);
    };
    // Current already: an install that died after its switch, done again.
    // The folder was complete on disk before the switch named it.
    if (place.currentVersion() == version && !place.currentProgram().isEmpty()) {
        qCInfo(lcUpdate).noquote() << version << "is the current version already";
        // The switch has already happened, so the version before it is unknown here; only this one
        // and the running one are kept.
        return keepOnly({});
    }

    // Placed inside versions/ so that the later rename stays on one file system, where it is a
    // single step.
    const QString incoming =
        versions + u'/' + QLatin1String(kIncomingPrefix) + version + u'-' + randomTag();
    if (::mkdir(native(incoming).constData(), 0755) != 0)
        failDisk(errno, QStringLiteral("mkdir ") + incoming);
    try {
        Unpacker unpacker(incoming, onStep);
        unpacker.unpack(package);
        const QFileInfo program(incoming + u'/' + QLatin1String(kProgram));
        if (!program.isFile() || !program.isExecutable())
            fail(kDamaged, QStringLiteral("the package has no %1").arg(QLatin1String(kProgram)));
        step(onStep, InstallStep::Unpacked);
        unpacker.syncFolders();
        step(onStep, InstallStep::Synced);
    } catch (...) {
        // Also reached when `onStep` throws, so no partial folder stays behind in that case
        // either.
        QDir(incoming).removeRecursively();
        throw;
    }

    // A folder of this version may be left by an install that died before
    // its switch; it is not current, so it can go.
    const QString folder = place.versionFolder(version);
    // rename() can replace a folder only when it is empty, so a leftover has to go first.
    if (QFileInfo::exists(folder) && place.currentVersion() != version)
        QDir(folder).removeRecursively();
    if (::rename(native(incoming).constData(), native(folder).constData()) != 0) {
        const int error = errno;
        QDir(incoming).removeRecursively();
        failDisk(error, QStringLiteral("rename to ") + folder);
    }
    // Makes the folder's final name durable before any link refers to it.
    syncPath(versions);
    step(onStep, InstallStep::Placed);

    // Read before the switch; afterwards currentVersion() would answer the new version.
    const QString previous = place.currentVersion();
    const QString link = place.root() + u'/' + QLatin1String(kLinkPrefix) + randomTag();
    // The target is relative, so the link still works if the whole root is moved. symlink() cannot
    // replace an existing link, hence a temporary name that is then renamed over `current`.
    if (::symlink(native(QStringLiteral("versions/") + version).constData(),
                  native(link).constData()) != 0)
        failDisk(errno, QStringLiteral("symlink ") + link);
    syncPath(place.root());
    step(onStep, InstallStep::LinkMade);

    // The rename replaces the link in one step: whoever opens `current` finds the old version or
    // the new one, not a gap. If it fails, the old link is still in place.
    if (::rename(native(link).constData(), native(place.currentLink()).constData()) != 0) {
        const int error = errno;
        QFile::remove(link);
        failDisk(error, QStringLiteral("switch ") + place.currentLink());
    }
    // The switch must be on disk before the cleaning below deletes older versions.
    syncPath(place.root());
    qCInfo(lcUpdate).noquote() << "installed" << version << "in" << folder;
    step(onStep, InstallStep::Switched);

    keepOnly(previous);
}

} // namespace orvalo::platform
