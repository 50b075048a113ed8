#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace orvalo::platform {

// A newer release than the running one, as its manifest announced it.
struct AvailableUpdate
{
    QString version;
    QString currentVersion;
    QString notes;
    // Invalid when the manifest gave none.
    QDateTime pubDate;
    QUrl url;
    // The minisign signature as the manifest carries it.
    QByteArray signature;
    // Bytes the manifest announces; -1 when it does not.
    qint64 size = -1;
};

// What download-and-install reports, in order: Started once, Progress for
// every chunk, Finished once the package is whole and verified.
struct UpdateEvent
{
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Progress;
    // Started: the package's size, when anyone announced it.
    std::optional<qint64> contentLength;
    // Progress: the bytes this chunk added.
    qint64 chunkLength = 0;
};

// How an update step failed: `message` is the one sentence a person reads
// (Portuguese), `detail` what the log says (English).
class UpdateError : public std::exception
{
public:
    UpdateError(QString message, QString detail)
        : m_message(std::move(message)), m_detail(std::move(detail)), m_what(m_detail.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_what;
};

// The application-update facility the shell registers at start. Its
// operations fail by throwing UpdateError.
class UpdateFacility
{
public:
    virtual ~UpdateFacility() = default;
    // Nothing when there is no newer release (or updates do not apply to this
    // copy of the app).
    virtual QCoro::Task<std::optional<AvailableUpdate>> check() = 0;
    // Downloads the package, verifies its signature and installs it;
    // `onEvent` hears the progress on the calling thread.
    virtual QCoro::Task<> downloadAndInstall(AvailableUpdate update,
                                             std::function<void(const UpdateEvent &)> onEvent) = 0;
};

// The process facility: restart ends the running process and starts the
// installed version. It fails by throwing UpdateError (with an empty message
// when it has no sentence of its own).
class ProcessFacility
{
public:
    virtual ~ProcessFacility() = default;
    virtual QCoro::Task<> restart() = 0;
};

// What the shell registered (null when none, as in a test without a shell).
UpdateFacility *updateFacility();
ProcessFacility *processFacility();
void registerUpdateFacilities(UpdateFacility *updates, ProcessFacility *process);

} // namespace orvalo::platform
