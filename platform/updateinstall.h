#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvalo::platform {

// A per-user install of the app, which updates itself:
//   <root>/versions/<version>/   each installed version, whole (bin/orvalo…)
//   <root>/current               symbolic link to "versions/<version>", the one that starts
//   <root>/orvalo                the launcher, which starts current/bin/orvalo
//   <root>/downloads/            packages on their way
// Switching versions is one rename of `current`, so the link always names a
// complete version folder.
class InstallPlace
{
public:
    explicit InstallPlace(QString root);

    // The place `executable` (the running program, symbolic links resolved)
    // belongs to: <root>/versions/<version>/bin/orvalo with <root>/current a
    // link. Nothing for a build tree or a system install.
    static std::optional<InstallPlace> ofExecutable(const QString &executable);

    QString root() const { return m_root; }
    QString versionsFolder() const;
    QString versionFolder(const QString &version) const;
    QString currentLink() const;
    QString downloadsFolder() const;
    // The version `current` names; empty when it names none.
    QString currentVersion() const;
    // The program of the version `current` names, links resolved; empty when
    // there is none or it cannot be run.
    QString currentProgram() const;

private:
    QString m_root;
};

// The steps of an install, each complete when reported; after any of them a
// crash or a power cut leaves `current` naming a complete version.
enum class InstallStep {
    // Leftovers of an earlier install that died midway are gone.
    Prepared,
    // One more file of the package is written and flushed to disk.
    FileWritten,
    // Every entry of the package is in the new folder.
    Unpacked,
    // The new folder's directories are flushed to disk.
    Synced,
    // The new folder has its version's name.
    Placed,
    // A new link to it waits beside `current`.
    LinkMade,
    // `current` names the new version.
    Switched,
    // Versions other than the new one, the one before it and the running one
    // are removed.
    Cleaned,
};

// Unpacks the package at `package` (a verified .tar.gz with one top folder)
// into a new folder for `version` and makes it current. `running` names the
// version this process runs, which is kept. Throws UpdateError; on failure
// `current` is as it was and nothing half-written is left. `onStep` hears
// every step as it completes.
void installPackage(const InstallPlace &place, const QString &package, const QString &version,
                    const QString &running,
                    const std::function<void(InstallStep)> &onStep = nullptr);

} // namespace orvalo::platform
