/*
 * Fetches one file into a part file, checks it and renames it into place. start() hashes what an
 * earlier run left and asks for the rest; onHead() settles where the answer begins, onData()
 * appends, and onDone() hands over to complete() or fail(). The part's write position, both hash
 * states and m_received must stay in step, which is why a restart from nothing goes through
 * hashExisting(0). m_reply doubles as the running flag and is cleared before the closing signal,
 * so a handler may call start() again.
 */
#include "download.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDownload, "orvalo.download")

namespace orvalo::platform {
namespace {

// A transfer that stalls this long is given up (what arrived is kept).
constexpr int kStallMs = 30000;

// A rename is a change to the folder, not to the file, so the folder needs its own fsync for the
// new name to outlast a power cut.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

Download::Download(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network)
{}

Download::~Download()
{
    // Disconnected first, because abort() emits finished() at once and would call onDone() on an
    // object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString Download::partPath(const Target &target)
{
    // Named after the content it will be, so that a part is only ever resumed
    // into the same file; without a published hash the caller's check is
    // what keeps another file's bytes out.
    const QByteArray hash = !target.sha256.isEmpty() ? target.sha256 : target.gitSha1;
    if (hash.isEmpty())
        return target.path + QStringLiteral(".part");
    return target.path + QLatin1Char('.') + QString::fromLatin1(hash.left(16)) +
           QStringLiteral(".part");
}

void Download::start(const Target &target)
{
    // A start during a running transfer is ignored, without a signal.
    if (m_reply)
        return;
    m_target = target;
    m_failed = false;
    m_restarted = false;
    m_total = target.size;
    const QString folder = QFileInfo(target.path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(Failure::Disk, QStringLiteral("cannot make ") + folder);
    m_part.close();
    m_part.setFileName(partPath(target));
    // ReadWrite does not truncate, so the bytes of an earlier run are still there to resume from.
    if (!m_part.open(QIODevice::ReadWrite))
        return fail(m_part.error() == QFileDevice::ResourceError ? Failure::DiskFull
                                                                 : Failure::Disk,
                    m_part.errorString());
    // A part longer than the file cannot be its beginning, so nothing of it is kept.
    qint64 have = m_part.size();
    if (target.size >= 0 && have > target.size)
        have = 0;
    if (!hashExisting(have))
        return fail(Failure::Disk, m_part.errorString());
    if (target.size >= 0) {
        // Only the missing bytes need room: with 400 of 1000 there, 600 must be free.
        const qint64 needed = target.size - have;
        const QStorageInfo disk(folder);
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed)
            return fail(
                Failure::DiskFull,
                QStringLiteral("%1 bytes needed, %2 free").arg(needed).arg(disk.bytesAvailable()));
        // The part is already whole, so it is checked without asking the server.
        if (have == target.size)
            return complete();
    }
    request(have);
}

// Cuts the part to its first `bytes` bytes and feeds them to fresh hashes, since hash states do
// not outlive a run. With 0 it empties the part for a restart.
bool Download::hashExisting(qint64 bytes)
{
    m_sha256.reset();
    m_sha1.reset();
    if (!m_target.gitSha1.isEmpty()) {
        // A Git blob hash begins with the file's size, so it cannot be computed while the size is
        // unknown.
        if (m_target.size < 0)
            return false;
        m_sha1.addData("blob " + QByteArray::number(m_target.size) + '\0');
    }
    if ((m_part.size() != bytes && !m_part.resize(bytes)) || (m_part.pos() != 0 && !m_part.seek(0)))
        return false;
    QByteArray block;
    for (qint64 done = 0; done < bytes;) {
        block = m_part.read(std::min<qint64>(1 << 20, bytes - done));
        // The file ended early or could not be read; without this the loop would not end.
        if (block.isEmpty())
            return false;
        m_sha256.addData(block);
        m_sha1.addData(block);
        done += block.size();
    }
    m_received = bytes;
    // Leaves the position behind the last hashed byte, where onData() writes on.
    return m_part.pos() == bytes || m_part.seek(bytes);
}

void Download::request(qint64 from)
{
    QNetworkRequest request(m_target.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stall ends the reply with an error, which onDone() reports as Network, so the part stays
    // for the next start.
    request.setTransferTimeout(kStallMs);
    if (from > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    m_headSeen = false;
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Download::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onData);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onDone);
    emit progress(m_received, m_total);
}

void Download::onHead()
{
    // Handles each response once, though both metaDataChanged and onData() lead here.
    if (m_headSeen || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 || (status >= 300 && status < 400))
        return; // a redirect on its way
    m_headSeen = true;
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-\\d+/(\\d+|\\*)$"));
        // After 400 bytes the request says "bytes=400-", and "bytes 400-999/1000" is the fitting
        // answer: group 1 must equal m_received, group 2 is the whole size.
        const QRegularExpressionMatch match =
            range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
        if (!match.hasMatch() || match.captured(1).toLongLong() != m_received) {
            // A range other than the one asked for: start over from nothing.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            if (!hashExisting(0))
                return fail(Failure::Disk, m_part.errorString());
            return request(0);
        }
        if (match.captured(2) != QLatin1String("*") && m_total < 0)
            m_total = match.captured(2).toLongLong();
        emit responded(m_total);
    } else if (status == 200) {
        // The server sends the whole file whatever was asked.
        if (m_received > 0 && !hashExisting(0))
            return fail(Failure::Disk, m_part.errorString());
        // This length is the whole file's size only because a 200 answer starts at byte 0.
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (m_total < 0 && length > 0)
            m_total = length;
        emit responded(m_total);
    }
}

void Download::onData()
{
    if (!m_reply || m_failed)
        return;
    // The head comes before any byte is counted, as it may reset the part. If it began a new
    // request, m_reply has no status yet and the check below returns.
    onHead();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of an error page must not end up in the part.
    if (status != 200 && status != 206)
        return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // Checked before writing: with 990 of 1000 received, a block of 20 fails as Damaged, which
    // also removes the part.
    if (m_total >= 0 && m_received + data.size() > m_total)
        return fail(Failure::Damaged, QStringLiteral("more bytes than the file has"));
    if (m_part.write(data) != data.size()) {
        const bool full = m_part.error() == QFileDevice::ResourceError || errno == ENOSPC;
        return fail(full ? Failure::DiskFull : Failure::Disk, m_part.errorString());
    }
    m_sha256.addData(data);
    m_sha1.addData(data);
    m_received += data.size();
    emit progress(m_received, m_total);
}

void Download::onDone()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_failed)
        return;
    // Takes the bytes that arrived since the last readyRead before the outcome is judged.
    onData();
    if (m_failed)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With an unknown size, complete() lets the hash or the caller's check decide whether the part
    // is whole. Otherwise one restart is allowed; a second 416 falls through to Refused.
    if (status == 416 && !m_restarted) {
        // Nothing left to send from where we stand: the part is whole, or not ours.
        if (m_target.size < 0 || m_received == m_target.size)
            return complete();
        m_restarted = true;
        if (!hashExisting(0))
            return fail(Failure::Disk, m_part.errorString());
        return request(0);
    }
    // Qt also sets an error for HTTP statuses of 400 and up; those belong to Refused below, while
    // a broken connection has status 0 or an earlier one.
    if (reply->error() != QNetworkReply::NoError && status < 400)
        return fail(Failure::Network, reply->errorString());
    if (status != 200 && status != 206)
        return fail(Failure::Refused, QStringLiteral("the server answered %1").arg(status));
    complete();
}

void Download::complete()
{
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (!m_part.flush() || ::fsync(m_part.handle()) != 0)
        return fail(errno == ENOSPC ? Failure::DiskFull : Failure::Disk, m_part.errorString());
    const QByteArray sha256 = m_sha256.result().toHex();
    const QByteArray sha1 = m_sha1.result().toHex();
    // The size the server announced counts too: fewer bytes than that is a
    // file cut short.
    const qint64 expected = m_target.size >= 0 ? m_target.size : m_total;
    const bool sizeOk = expected < 0 || m_received == expected;
    // The SHA-256 goes first, then the Git hash. With neither, the caller's check must exist, so a
    // target with nothing to check against fails as Damaged.
    const bool hashOk = !m_target.sha256.isEmpty()    ? sha256 == m_target.sha256.toLower()
                        : !m_target.gitSha1.isEmpty() ? sha1 == m_target.gitSha1.toLower()
                                                      : bool(m_target.verify);
    if (!sizeOk || !hashOk) {
        return fail(Failure::Damaged, QStringLiteral("%1 does not match its published hash")
                                          .arg(QFileInfo(m_target.path).fileName()));
    }
    m_part.close();
    if (m_target.verify) {
        if (const QString why = m_target.verify(m_part.fileName()); !why.isEmpty())
            return fail(Failure::Damaged, why);
    }
    // The part lies in the same folder, so this is a rename within one file system that replaces
    // an existing file in one step.
    if (::rename(QFile::encodeName(m_part.fileName()).constData(),
                 QFile::encodeName(m_target.path).constData()) != 0)
        return fail(Failure::Disk, QString::fromLocal8Bit(strerror(errno)));
    syncFolder(QFileInfo(m_target.path).absolutePath());
    qCDebug(lcDownload) << "downloaded" << m_target.url.toDisplayString() << m_received << "bytes";
    emit progress(m_received, m_received);
    emit finished();
}

// Every failure ends here. m_reply is cleared and disconnected before abort(), whose finished()
// would otherwise re-enter onDone().
void Download::fail(Failure failure, const QString &detail)
{
    m_failed = true;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_part.close();
    // A part that cannot become the file is of no use for a next start.
    if (failure == Failure::Damaged)
        m_part.remove();
    qCInfo(lcDownload).noquote() << "download of" << m_target.url.toDisplayString()
                                 << "failed:" << detail;
    emit failed(failure, detail);
}

void Download::cancel()
{
    if (m_reply)
        fail(Failure::Cancelled, QStringLiteral("cancelled"));
}

} // namespace orvalo::platform
