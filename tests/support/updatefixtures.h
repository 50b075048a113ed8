#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <archive.h>
#include <archive_entry.h>

// What the tests of the update facility build on: packages shaped like a
// release's, signatures made by the real minisign tool (MINISIGN_PROGRAM),
// and per-user installs.
namespace updatefixtures {

struct PackageEntry
{
    enum class Kind { File, Folder, Link, HardLink };
    QString name;
    Kind kind = Kind::File;
    QByteArray data;
    // Link and HardLink: what the entry points at.
    QString target;
    int mode = 0644;
};

// The program of a test release: it says which version it is.
inline QByteArray programFor(const QString &version)
{
    return "#!/bin/sh\necho \"orvalo " + version.toUtf8() + "\"\n";
}

// A release's package: one top folder with bin/orvalo, a library with a
// relative link to it and `padding` bytes that do not compress.
inline QList<PackageEntry> releaseEntries(const QString &version, qint64 padding = 4096)
{
    using Kind = PackageEntry::Kind;
    const QString top = QStringLiteral("orvalo-%1-linux-x86_64/").arg(version);
    QByteArray noise(padding, Qt::Uninitialized);
    QRandomGenerator generator(version.size() + padding);
    for (char &c : noise)
        c = char(generator.generate());
    return {
        {top, Kind::Folder, {}, {}, 0755},
        {top + "bin/", Kind::Folder, {}, {}, 0755},
        {top + "bin/orvalo", Kind::File, programFor(version), {}, 0755},
        {top + "lib/", Kind::Folder, {}, {}, 0755},
        {top + "lib/liborvalo_audio.so.1", Kind::File, noise, {}, 0644},
        {top + "lib/liborvalo_audio.so", Kind::Link, {}, "liborvalo_audio.so.1"},
        {top + "share/orvalo/notes.txt", Kind::File, "Notas de " + version.toUtf8() + "\n", {}},
    };
}

// Writes `entries` as a gzip-compressed tar, as `make package` does.
inline bool writePackage(const QString &path, const QList<PackageEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_gzip(writer);
    bool ok =
        archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const PackageEntry &e : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
        case PackageEntry::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            break;
        case PackageEntry::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case PackageEntry::Kind::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target.toUtf8().constData());
            break;
        case PackageEntry::Kind::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.target.toUtf8().constData());
            break;
        }
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && e.kind == PackageEntry::Kind::File && !e.data.isEmpty())
            ok = archive_write_data(writer, e.data.constData(), e.data.size()) == e.data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The real minisign tool, with keys that have no password.
struct Minisign
{
    static bool run(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral(MINISIGN_PROGRAM), arguments);
        tool.closeWriteChannel();
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    // Makes <dir>/<name>.pub and <dir>/<name>.key.
    static bool makeKey(const QString &dir, const QString &name)
    {
        return run(
            {"-G", "-W", "-f", "-p", dir + "/" + name + ".pub", "-s", dir + "/" + name + ".key"});
    }

    // The key as the build setting holds it: the base64 of the .pub file.
    static QByteArray setting(const QString &dir, const QString &name)
    {
        return readAll(dir + "/" + name + ".pub").toBase64();
    }

    // The signature file's text for `file`, prehashed unless `legacy`.
    static QByteArray sign(const QString &file, const QString &key, bool legacy = false,
                           const QString &trustedComment = {})
    {
        const QString signature = file + ".minisig";
        QFile::remove(signature);
        QStringList arguments{"-S", "-s", key, "-m", file, "-x", signature};
        if (legacy)
            arguments << "-l";
        if (!trustedComment.isEmpty())
            arguments << "-t" << trustedComment;
        return run(arguments) ? readAll(signature) : QByteArray();
    }
};

// The signature text with its trusted comment changed after signing.
inline QByteArray withTrustedComment(const QByteArray &signature, const QByteArray &comment)
{
    QList<QByteArray> lines = signature.split('\n');
    lines[2] = "trusted comment: " + comment;
    return lines.join('\n');
}

// A per-user install of `version` under `root`, as the install script
// leaves it: versions/<version>/bin/orvalo and `current` naming it.
inline bool makeInstall(const QString &root, const QString &version)
{
    const QString bin = root + "/versions/" + version + "/bin";
    return QDir().mkpath(bin) && writeAll(bin + "/orvalo", programFor(version)) &&
           QFile::setPermissions(bin + "/orvalo", QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup) &&
           QFile::link("versions/" + version, root + "/current");
}

// What the program `current` names says (the version that would start), or
// empty when it cannot be run.
inline QString runCurrent(const QString &root)
{
    QProcess program;
    program.start(root + "/current/bin/orvalo", {});
    if (!program.waitForFinished(10000) || program.exitCode() != 0)
        return {};
    return QString::fromUtf8(program.readAllStandardOutput()).trimmed();
}

} // namespace updatefixtures
