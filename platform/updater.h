#pragma once

#include "platform/updatefacility.h"
#include "platform/updateinstall.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace orvalo::platform {

// What the update facility is configured with.
struct UpdateSettings
{
    // The one release manifest address (`endpoints`).
    QUrl endpoint;
    // `pubkey`: the base64 of the minisign public key file.
    QByteArray publicKey;
    // The manifest's key for this build ("linux-x86_64").
    QString target;
    QString currentVersion;
    // The running program (links resolved): its install decides whether
    // this copy updates itself (see InstallPlace).
    QString executable;
    // What dpkg lists as the files of the orvalo package: a copy that is one
    // of them belongs to the package manager.
    QString packageFiles = QStringLiteral("/var/lib/dpkg/info/orvalo.list");

    // The build's settings (ORVALO_RELEASE_MANIFEST_URL may override the
    // address at run time) and the running program's install.
    static UpdateSettings fromBuild();
};

// The application-update facility: reads the manifest, compares versions,
// downloads the package with progress, verifies its minisign signature with
// the configured key and only then installs it (see installPackage).
class Updater : public QObject, public UpdateFacility
{
    Q_OBJECT
public:
    explicit Updater(UpdateSettings settings, QObject *parent = nullptr);
    ~Updater() override;

    // Checks wait until this is called, so that the first frame owes
    // nothing to them (the shell calls it after the main window's first
    // frame). Without it they never start.
    void startupEnded();

    QCoro::Task<std::optional<AvailableUpdate>> check() override;
    QCoro::Task<> downloadAndInstall(AvailableUpdate update,
                                     std::function<void(const UpdateEvent &)> onEvent) override;

    // Tests: hears the install's steps.
    void setInstallObserver(std::function<void(InstallStep)> observer)
    {
        m_installObserver = std::move(observer);
    }

signals:
    void startupFinished();

private:
    // Logs once why this copy does not update itself; false then.
    bool applies();
    QNetworkAccessManager &network();

    UpdateSettings m_settings;
    std::optional<InstallPlace> m_place;
    bool m_checkedPlace = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::function<void(InstallStep)> m_installObserver;
    bool m_startupEnded = false;
    bool m_told = false;
    bool m_busy = false;
};

// The process facility over a per-user install: restart checks that the
// installed version can be run and ends the event loop; the process entry,
// once the application is gone, replaces itself with that version
// (execPending).
class Restarter : public ProcessFacility
{
public:
    // `executable` is the running program (empty: the application's own).
    explicit Restarter(QString executable = {}, std::function<void()> endLoop = nullptr);

    void setEndLoop(std::function<void()> endLoop) { m_endLoop = std::move(endLoop); }
    QCoro::Task<> restart() override;

    // The program restart() chose, once it did.
    QString pending() const { return m_pending; }

    // Replaces this process with the program restart() chose, given
    // `arguments` after its name. Returns true at once when no restart is
    // pending, false when exec failed (the reason is on standard error).
    bool execPending(const std::vector<std::string> &arguments) const;

private:
    QString m_executable;
    std::function<void()> m_endLoop;
    QString m_pending;
};

} // namespace orvalo::platform
