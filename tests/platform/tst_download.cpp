/*
 * Tests the download class end to end against an HTTP server in the same process, which serves one
 * block of pseudo-random bytes. The fixture's fields steer the server: a test sets the status or
 * switches ranges off, starts a download through run(), then compares the outcome, the files on
 * disk and the Range headers the server noted. Downloads write to a temporary directory, first to
 * a part file and then under the final name, so many checks look at both paths.
 */
#include "platform/download.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using orvalo::platform::Download;
using Failure = Download::Failure;

namespace {

// Gives the digest as hex text, the form in which the tests hand it to a target.
QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Against a local server that serves one file, with or without ranges.
class TestDownload : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_file;
    bool m_honoursRanges = true;
    int m_status = 200;
    // One entry per request that reaches the route, empty when no Range header came; an empty list
    // therefore means that nothing was requested.
    QList<QByteArray> m_ranges;
    QNetworkAccessManager m_network;
    QTemporaryDir m_dir;

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/model.bin").arg(m_port)); }
    Download::Target target(const QString &name = QStringLiteral("model.bin")) const
    {
        return {url(), m_dir.filePath(name), sha256(m_file), {}, m_file.size(), {}};
    }
    // Runs `download` to its end; the failure, if any.
    std::optional<Failure> run(Download &download, const Download::Target &target)
    {
        QSignalSpy done(&download, &Download::finished);
        QSignalSpy failed(&download, &Download::failed);
        download.start(target);
        // The verify macro returns from the enclosing function without a value when it fails,
        // which run() cannot do, so it sits in a lambda. After a timeout run() still goes on and
        // answers nullopt, but the test is already marked as failed.
        if (done.isEmpty() && failed.isEmpty())
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || !failed.isEmpty(), 30000); }();
        if (!failed.isEmpty())
            return failed.first().first().value<Failure>();
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        m_file.resize(24 * 1024 * 1024);
        auto *words = reinterpret_cast<quint32 *>(m_file.data());
        // The fixed seed gives the same bytes in each run. The 24 MiB make 25165824 bytes, filled
        // as 6291456 words of four bytes.
        QRandomGenerator(7).fillRange(words, m_file.size() / 4);
        m_server.route("/model.bin", [this](const QHttpServerRequest &request) {
            const QByteArray range = request.value("Range");
            m_ranges.append(range);
            if (m_status != 200)
                return QHttpServerResponse(QHttpServerResponder::StatusCode(m_status));
            static const QRegularExpression bytes(QStringLiteral("^bytes=(\\d+)-$"));
            const QRegularExpressionMatch match = bytes.match(QString::fromLatin1(range));
            if (!m_honoursRanges || !match.hasMatch())
                return QHttpServerResponse("application/octet-stream", m_file);
            // Resuming from byte 1000 answers "bytes 1000-25165823/25165824": the end is
            // inclusive, hence the size minus one. An offset equal to the size has nothing left to
            // send and gets status 416.
            const qint64 from = match.captured(1).toLongLong();
            if (from >= m_file.size())
                return QHttpServerResponse(
                    QHttpServerResponder::StatusCode::RequestRangeNotSatisfiable);
            QHttpServerResponse partial("application/octet-stream", m_file.mid(from),
                                        QHttpServerResponder::StatusCode::PartialContent);
            partial.addHeader("Content-Range",
                              QByteArray("bytes %1-%2/%3")
                                  .replace("%1", QByteArray::number(from))
                                  .replace("%2", QByteArray::number(m_file.size() - 1))
                                  .replace("%3", QByteArray::number(m_file.size())));
            return partial;
        });
        // No port is named, so the system picks a free one and parallel test runs do not collide;
        // 0 means that listening failed.
        m_port = m_server.listen(QHostAddress::LocalHost);
        QVERIFY(m_port != 0);
    }
    // Runs before each test function and each data row, so a status or range setting from one row
    // does not reach the next.
    void init()
    {
        m_honoursRanges = true;
        m_status = 200;
        m_ranges.clear();
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void downloadsWithProgress()
    {
        Download download(m_network);
        QSignalSpy progress(&download, &Download::progress);
        QCOMPARE(run(download, target()), std::nullopt);
        QFile file(m_dir.filePath("model.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(sha256(file.readAll()), sha256(m_file));
        QVERIFY(!QFile::exists(Download::partPath(target())));
        QVERIFY(progress.size() >= 2);
        // Starts below zero so that a first report of 0 bytes passes. Reports may repeat a value
        // but not go back, and the last must reach the full size.
        qint64 last = -1;
        for (const QList<QVariant> &step : progress) {
            QVERIFY(step.at(0).toLongLong() >= last);
            QCOMPARE(step.at(1).toLongLong(), m_file.size());
            last = step.at(0).toLongLong();
        }
        QCOMPARE(last, m_file.size());
    }

    // A cancelled download keeps what arrived and asks only for the rest; a
    // server that ignores ranges sends all of it again, and the result is the
    // same whole file either way.
    void cancelThenResume_data()
    {
        QTest::addColumn<bool>("honoursRanges");
        QTest::newRow("server with ranges") << true;
        QTest::newRow("server without ranges") << false;
    }
    void cancelThenResume()
    {
        QFETCH(bool, honoursRanges);
        m_honoursRanges = honoursRanges;
        Download download(m_network);
        QSignalSpy failed(&download, &Download::failed);
        // Cancels from inside the progress signal as soon as a byte has arrived, which leaves a
        // part that is neither empty nor whole; the size check below depends on both.
        connect(&download, &Download::progress, &download, [&](qint64 received) {
            if (received > 0)
                download.cancel();
        });
        download.start(target());
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<Failure>(), Failure::Cancelled);
        QVERIFY(!download.running());
        QVERIFY(!QFile::exists(m_dir.filePath("model.bin")));
        const qint64 kept = QFileInfo(Download::partPath(target())).size();
        QVERIFY2(kept > 0 && kept < m_file.size(), qPrintable(QString::number(kept)));

        // Drops the cancelling lambda, whose receiver is the download itself.
        download.disconnect(&download);
        Download again(m_network);
        QCOMPARE(run(again, target()), std::nullopt);
        // Holds for both rows, since the client asks for the rest before it can know whether the
        // server honours ranges. With 65536 bytes kept, the header is "bytes=65536-".
        QCOMPARE(m_ranges.last(), "bytes=" + QByteArray::number(kept) + "-");
        QFile file(m_dir.filePath("model.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(sha256(file.readAll()), sha256(m_file));
    }

    // Nothing unverified ever takes the file's place.
    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("not served") << "404" << Failure::Refused;
        QTest::newRow("refused") << "403" << Failure::Refused;
        QTest::newRow("another file's hash") << "hash" << Failure::Damaged;
        QTest::newRow("another size") << "size" << Failure::Damaged;
        QTest::newRow("a part of another download") << "part" << Failure::Damaged;
        QTest::newRow("no server") << "closed" << Failure::Network;
        QTest::newRow("disk full") << "full" << Failure::DiskFull;
        QTest::newRow("not enough room, known ahead") << "room" << Failure::DiskFull;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, fault);
        QFETCH(Failure, failure);
        Download::Target wanted = target();
        if (fault == "404" || fault == "403")
            m_status = fault.toInt();
        if (fault == "hash")
            wanted.sha256 = sha256("another file");
        // The hash still fits the served bytes, so the size alone has to give the mismatch away.
        if (fault == "size")
            wanted.size = m_file.size() - 1;
        if (fault == "part") {
            // A part under the right name but with other bytes: the whole
            // cannot match, and the part is dropped.
            QFile part(Download::partPath(wanted));
            // When the rest is fetched from byte 1000 the total length comes out right, and only
            // the hash can tell. The file closes at the end of this block, so its bytes are on
            // disk before the download starts.
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(QByteArray(1000, 'x'));
        }
        // Relies on nothing listening on port 1 of the local host.
        if (fault == "closed")
            wanted.url.setPort(1);
        if (fault == "full") {
            // Every write to /dev/full fails as on a full disk.
            wanted.size = -1;
            // The link stands at the part's path, so writes to the part go to the device. This row
            // needs a system that has /dev/full, such as Linux.
            QVERIFY(QFile::link("/dev/full", Download::partPath(wanted)));
        }
        // That is 2 to the power of 60 bytes, more than the test disk can be expected to have
        // free.
        if (fault == "room")
            wanted.size = qint64(1) << 60;
        Download download(m_network);
        QCOMPARE(run(download, wanted), std::optional(failure));
        QVERIFY(!QFile::exists(wanted.path));
        // A part that failed verification must go, or the next attempt would resume from the same
        // wrong bytes and fail again.
        if (failure == Failure::Damaged)
            QVERIFY(!QFile::exists(Download::partPath(wanted)));
    }

    // The hub publishes small files' Git blob hashes rather than SHA-256.
    void verifiesGitBlobHashes()
    {
        Download::Target wanted = target();
        wanted.sha256.clear();
        // Git hashes a header before the content, here "blob 25165824" and a zero byte. The zero
        // is added as a single character because a string literal would end at it.
        wanted.gitSha1 =
            QCryptographicHash::hash("blob " + QByteArray::number(m_file.size()) + '\0' + m_file,
                                     QCryptographicHash::Sha1)
                .toHex();
        Download download(m_network);
        QCOMPARE(run(download, wanted), std::nullopt);
        QVERIFY(QFile::exists(wanted.path));
        // Clears the first run's result, so the last check speaks for the second run alone.
        QFile::remove(wanted.path);
        wanted.gitSha1 = QByteArray(40, '0');
        QCOMPARE(run(download, wanted), std::optional(Failure::Damaged));
        QVERIFY(!QFile::exists(wanted.path));
    }

    // A part that is already whole (the app closed between the last byte and the
    // move) is verified and moved without a request.
    void wholePartNeedsNoRequest()
    {
        QFile part(Download::partPath(target()));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(m_file);
        // Closing writes out buffered bytes; otherwise the download could find a shorter part and
        // send a request after all.
        part.close();
        Download download(m_network);
        QCOMPARE(run(download, target()), std::nullopt);
        QVERIFY(m_ranges.isEmpty());
        QVERIFY(QFile::exists(target().path));
    }
};

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
