#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace orvalo::platform {

// One file fetched over HTTP(S) into place, for large downloads that must
// survive a lost connection or a closed app (speech models, updates):
//  - it resumes: what has arrived waits in "<path>.<hash>.part" and the next
//    start asks only for the rest (HTTP Range); a server that ignores the range
//    sends everything again;
//  - it is verified: the whole file's SHA-256 (or the Git blob SHA-1 the hub
//    publishes for small files) and size must match before it is used, and
//    so must the caller's own check (a signature) when it has one;
//  - it is atomic: the verified file is flushed to disk and renamed into place,
//    so `path` is never a half-written or unverified file.
class Download : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        // The server could not be reached, or the connection broke: what arrived
        // is kept for the next start.
        Network,
        // The server refused the file (403, 404, 5xx).
        Refused,
        // The whole file does not match its published hash or size; it is dropped.
        Damaged,
        // No room left on the disk (checked before, and on every write).
        DiskFull,
        // Another error of the local disk.
        Disk,
        // cancel() was called; what arrived is kept.
        Cancelled,
    };
    Q_ENUM(Failure)

    struct Target
    {
        QUrl url;
        QString path;
        // Lower-case hex of the file's SHA-256, or of its Git blob SHA-1
        // (sha1("blob <size>\0" + content)); one of them.
        QByteArray sha256;
        QByteArray gitSha1;
        // Bytes expected; -1 when unknown.
        qint64 size = -1;
        // A check of the whole file before it takes `path`, given the path
        // where it waits; answers an empty text when it passes, else why not
        // (the download then fails as Damaged with that detail). With it the
        // hashes may be left empty.
        std::function<QString(const QString &waiting)> verify;
    };

    explicit Download(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~Download() override;

    void start(const Target &target);
    void cancel();
    bool running() const { return m_reply != nullptr; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    const Target &target() const { return m_target; }
    // Where an unfinished download of `target` waits.
    static QString partPath(const Target &target);

signals:
    // The server has answered with the file (again, after a restart from
    // nothing); `total` is its whole size, -1 when unknown.
    void responded(qint64 total);
    void progress(qint64 received, qint64 total);
    // The verified file is at target().path.
    void finished();
    void failed(orvalo::platform::Download::Failure failure, const QString &detail);

private:
    void request(qint64 from);
    void onHead();
    void onData();
    void onDone();
    void fail(Failure failure, const QString &detail);
    bool hashExisting(qint64 bytes);
    void complete();

    QNetworkAccessManager &m_network;
    Target m_target;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QCryptographicHash m_sha256{QCryptographicHash::Sha256};
    QCryptographicHash m_sha1{QCryptographicHash::Sha1};
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_headSeen = false;
    bool m_restarted = false;
    bool m_failed = false;
};

} // namespace orvalo::platform
