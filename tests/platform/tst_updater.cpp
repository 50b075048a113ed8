// The update facility as the main window uses it: check a manifest on a
// local server, download the package with progress events, verify its
// minisign signature and install it into a per-user install, then restart
// into it. Every fault ends in one sentence and installs nothing.
#include "platform/updater.h"
#include "syncwait.h"
#include "updatefixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo::platform;
using namespace updatefixtures;
using EventKind = UpdateEvent::Kind;

namespace {

// A plain HTTP/1.1 server that answers each path with what the test put
// there, and can leave out the length or cut a body short as a broken
// server or connection does.
class ScriptedServer : public QObject
{
public:
    // One scripted reply. The defaults make a complete 200, so a test sets only what should go
    // wrong.
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // When false there is no Content-Length, and the client learns the end of the body only
        // from the closing connection.
        bool announceLength = true;
        // Bytes sent before the connection drops; -1 sends all.
        qint64 cutAfter = -1;
    };

    ScriptedServer()
    {
        // Listens on loopback with a port the system picks, so that runs side by side do not
        // clash; url() asks for that port.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Looked up when a request arrives, so a test may change an answer until then. A path that is
    // not in it gets a 404.
    QHash<QString, Answer> answers;
    // Paths in order of arrival. Tests compare the whole list to show that something was not
    // fetched.
    QStringList requested;

private:
    void serve(QTcpSocket *socket)
    {
        // Each connection serves one request and then frees its own socket.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces, so the bytes are gathered per socket until the blank
            // line that ends the head.
            QByteArray &head = m_heads[socket];
            head += socket->readAll();
            if (!head.contains("\r\n\r\n"))
                return;
            // The second word of the request line: "GET /stable/latest.json HTTP/1.1" gives
            // /stable/latest.json. value() yields an empty path when there is no second word.
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            // `head` refers into this hash and is dead from here on, which is why the path was
            // copied out first.
            m_heads.remove(socket);
            requested << path;
            const Answer answer = answers.value(path, Answer{404, "not here"});
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                               (answer.status == 200 ? " OK" : " Error") +
                               "\r\nConnection: close\r\n";
            // Announces the whole body even when cutAfter shortens it. For a body of 300 bytes cut
            // after 100, the client is promised 300 and sees the connection close early.
            if (answer.announceLength)
                reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            reply += "\r\n";
            reply += answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
            socket->write(reply);
            // Closes only after the pending bytes are written, so the reply is not lost.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_heads;
};

struct Events
{
    QList<UpdateEvent> all;
    // Adds up the chunks over all events whatever their kind, to compare with the size of the
    // package.
    qint64 received() const
    {
        qint64 sum = 0;
        for (const UpdateEvent &e : all)
            sum += e.chunkLength;
        return sum;
    }
};

} // namespace

// Drives the updater from check to restart against the scripted server. Keys, package and
// signature are made once; init() renews the install and the server's answers for each row, so
// that a slot changes only what its own fault needs.
class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedServer m_server;
    QString m_root;
    // The bytes the server hands out, with the signature made over the same file.
    QByteArray m_package;
    QByteArray m_signature;

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Built anew at each call because m_root changes with every row. Tests alter the copy before
    // they give it to an Updater.
    UpdateSettings settings() const
    {
        UpdateSettings s;
        s.endpoint = m_server.url("/stable/latest.json");
        s.publicKey = Minisign::setting(m_dir.path(), "release");
        // Also the key under which the manifest's platforms hold this system's entry.
        s.target = "linux-x86_64";
        s.currentVersion = "0.1.18";
        // The place under versions/ is what makes this copy a per-user install; a path outside
        // turns updates off.
        s.executable = m_root + "/versions/0.1.18/bin/orvalo";
        return s;
    }

    // Puts a valid manifest and package on the server, with `changes` laid over the manifest's top
    // level and `entryChanges` over this system's entry. Both answers are replaced, so a fault set
    // on the package's answer has to come after this call.
    void publish(const QJsonObject &changes = {}, const QJsonObject &entryChanges = {})
    {
        // A relative address, to be resolved against the manifest's: from /stable/latest.json it
        // becomes /stable/orvalo-0.1.19-linux-x86_64.tar.gz.
        QJsonObject entry{{"url", "orvalo-0.1.19-linux-x86_64.tar.gz"},
                          {"signature", QString::fromLatin1(m_signature.toBase64())}};
        for (auto it = entryChanges.begin(); it != entryChanges.end(); ++it)
            entry[it.key()] = *it;
        QJsonObject manifest{{"version", "0.1.19"},
                             {"notes", "Correções e melhorias"},
                             {"pub_date", "2025-01-20T12:00:00Z"},
                             {"platforms", QJsonObject{{"linux-x86_64", entry}}}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            manifest[it.key()] = *it;
        m_server.answers["/stable/latest.json"] = {200, QJsonDocument(manifest).toJson()};
        m_server.answers["/stable/orvalo-0.1.19-linux-x86_64.tar.gz"] = {200, m_package};
    }

    // Check, then download and install: the failure's sentence, if any.
    QString update(Updater &updater, Events &events)
    {
        // syncWait lets the coroutine's UpdateError through, so faults of the check and of the
        // install are caught in one place. An empty result means installed; finding nothing has a
        // text of its own and cannot pass for success.
        try {
            const auto found = syncWait(updater.check());
            if (!found)
                return "no update";
            syncWait(updater.downloadAndInstall(
                *found, [&events](const UpdateEvent &event) { events.all << event; }));
        } catch (const UpdateError &error) {
            return error.message();
        }
        return {};
    }

    void verifyNothingInstalled()
    {
        // A failing check leaves only this helper, not the slot that called it, though the test
        // still counts as failed.
        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.18"));
        QVERIFY(!QFileInfo::exists(m_root + "/versions/0.1.19"));
        // Looks for the finished download only. Whether a .part may stay depends on the fault, so
        // the caller judges that.
        QVERIFY(!QFileInfo::exists(m_root + "/downloads/orvalo-0.1.19-linux-x86_64.tar.gz"));
    }

private slots:
    void initTestCase()
    {
        // The settings carry the public half of "release" alone. "stranger" is just as valid a
        // key, but one the updater does not know.
        QVERIFY(Minisign::makeKey(m_dir.path(), "release"));
        QVERIFY(Minisign::makeKey(m_dir.path(), "stranger"));
        QVERIFY(writePackage(file("package.tar.gz"), releaseEntries("0.1.19", 300000)));
        m_package = readAll(file("package.tar.gz"));
        m_signature = Minisign::sign(file("package.tar.gz"), file("release.key"), false,
                                     "orvalo 0.1.19 linux-x86_64");
        QVERIFY(!m_signature.isEmpty());
    }

    void init()
    {
        // Function and row together name the folder, so no two cases share an install.
        m_root = file(
            QString("install-%1-%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
        QDir(m_root).removeRecursively();
        QVERIFY(makeInstall(m_root, "0.1.18"));
        m_server.answers.clear();
        m_server.requested.clear();
        // Comes after the clearing, since it fills the answers again.
        publish();
    }

    void installsANewerSignedRelease_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("announced");
        QTest::newRow("prehashed signature") << false << true;
        QTest::newRow("legacy signature") << true << true;
        // Neither the server nor the manifest gives a size here.
        QTest::newRow("size unknown to everyone") << false << false;
    }
    void installsANewerSignedRelease()
    {
        QFETCH(bool, legacy);
        QFETCH(bool, announced);
        // The other minisign form, which signs the file itself and not its hash. The updater has
        // to accept both.
        if (legacy)
            publish({}, {{"signature", QString::fromLatin1(Minisign::sign(file("package.tar.gz"),
                                                                          file("release.key"), true)
                                                               .toBase64())}});
        // Set after publish(), which would put the default back.
        m_server.answers["/stable/orvalo-0.1.19-linux-x86_64.tar.gz"].announceLength = announced;
        Updater updater(settings());
        // Without this the check would wait for ever, as it holds back until start-up is over.
        updater.startupEnded();
        const auto found = syncWait(updater.check());
        QVERIFY(found);
        QCOMPARE(found->version, QString("0.1.19"));
        QCOMPARE(found->currentVersion, QString("0.1.18"));
        QCOMPARE(found->notes, QString("Correções e melhorias"));
        // The relative address from the manifest has become a full one.
        QCOMPARE(found->url, m_server.url("/stable/orvalo-0.1.19-linux-x86_64.tar.gz"));

        Events events;
        syncWait(updater.downloadAndInstall(
            *found, [&events](const UpdateEvent &event) { events.all << event; }));
        // At least Started, one Progress and Finished.
        QVERIFY(events.all.size() >= 3);
        QCOMPARE(events.all.first().kind, EventKind::Started);
        // With no announced length the progress has no total, and the event says so with nullopt,
        // not with 0.
        QCOMPARE(events.all.first().contentLength,
                 announced ? std::optional<qint64>(m_package.size()) : std::nullopt);
        QCOMPARE(events.all.last().kind, EventKind::Finished);
        // Leaves out the first and the last event, already checked, so everything in between must
        // be progress with some bytes in it.
        for (qsizetype i = 1; i + 1 < events.all.size(); ++i) {
            QCOMPARE(events.all[i].kind, EventKind::Progress);
            QVERIFY(events.all[i].chunkLength > 0);
        }
        QCOMPARE(events.received(), qint64(m_package.size()));

        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.19"));
        QVERIFY(QFileInfo::exists(m_root + "/versions/0.1.18/bin/orvalo"));
        // Neither the package nor its .part stays after a successful install.
        QVERIFY(QDir(m_root + "/downloads").isEmpty());

        // The restart chooses the installed version and ends the event loop.
        bool ended = false;
        // Takes a callback for ending the event loop, so the test can see the call without
        // quitting.
        Restarter restarter(settings().executable, [&ended] { ended = true; });
        syncWait(restarter.restart());
        QVERIFY(ended);
        // The settings still name the 0.1.18 program, so the new path comes from looking at the
        // install. It is the canonical one, in the version's own folder and not through `current`.
        QCOMPARE(restarter.pending(),
                 QFileInfo(m_root + "/versions/0.1.19/bin/orvalo").canonicalFilePath());
    }

    void onlyAHigherVersionIsAnUpdate_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("the same") << "0.1.18";
        QTest::newRow("lower") << "0.1.17";
        // By semantic versioning a pre-release comes before its release, and build metadata does
        // not count, so neither this nor 0.1.18+1 is higher than 0.1.18.
        QTest::newRow("a pre-release of the running one") << "0.1.18-rc.2";
        QTest::newRow("the same with build metadata") << "0.1.18+1";
    }
    void onlyAHigherVersionIsAnUpdate()
    {
        QFETCH(QString, version);
        publish({{"version", version}});
        Updater updater(settings());
        updater.startupEnded();
        QCOMPARE(syncWait(updater.check()).has_value(), false);
        // The manifest was read and the package left alone.
        QCOMPARE(m_server.requested, QStringList({"/stable/latest.json"}));
    }

    // A check fails with the facility's sentence; nothing is downloaded.
    void failedChecksSaySo_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("<html>bad gateway</html>") << 200
                                  << "O manifesto de atualização não pôde ser lido.";
        // A sound manifest for another system: the updater must not settle for an entry that is
        // not its own.
        QTest::newRow("no entry for this system")
            << QByteArray(
                   R"({"version":"0.1.19","platforms":{"darwin-x86_64":{"url":"a","signature":"b"}}})")
            << 200 << "Não há atualização publicada para este sistema.";
        // The platforms are empty too, so this sentence also shows that the date is judged before
        // the entry is looked up.
        QTest::newRow("invalid pub_date")
            << QByteArray(R"({"version":"0.1.19","pub_date":"20/01/2025","platforms":{}})") << 200
            << "O manifesto de atualização traz uma data de publicação inválida.";
        QTest::newRow("the server fails")
            << QByteArray("oops") << 503 << "O servidor de atualizações não entregou o manifesto.";
        QTest::newRow("no manifest there")
            << QByteArray() << 404 << "O servidor de atualizações não entregou o manifesto.";
    }
    void failedChecksSaySo()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Replaces only the manifest. The package is still served, so the list of requests below
        // proves it was not fetched.
        m_server.answers["/stable/latest.json"] = {status, manifest};
        Updater updater(settings());
        updater.startupEnded();
        Events events;
        QCOMPARE(update(updater, events), message);
        QCOMPARE(m_server.requested, QStringList({"/stable/latest.json"}));
        verifyNothingInstalled();
    }

    void anUnreachableServerFailsTheCheck()
    {
        UpdateSettings unreachable = settings();
        // Still this machine and still ending in /latest.json, so the address itself is accepted
        // and the failure comes from the refused connection.
        unreachable.endpoint = QUrl("http://127.0.0.1:1/latest.json");
        Updater updater(unreachable);
        updater.startupEnded();
        Events events;
        QCOMPARE(update(updater, events),
                 QString("Não foi possível consultar se há uma nova versão do Orvalo."));
    }

    // The package is verified whole before anything is installed: every
    // fault is one sentence, and the running version stays current.
    void badPackagesInstallNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("tampered data")
            << "data"
            << "A assinatura da atualização não confere; nada foi instalado.";
        QTest::newRow("tampered trusted comment")
            << "comment"
            << "O comentário assinado da atualização foi alterado; nada foi instalado.";
        QTest::newRow("signed by another key")
            << "key"
            << "A atualização foi assinada por uma chave desconhecida; nada foi instalado.";
        QTest::newRow("signature unreadable")
            << "garbage"
            << "A assinatura da atualização não pôde ser lida; nada foi instalado.";
        QTest::newRow("cut short by the connection")
            << "cut"
            << "A conexão caiu durante o download da atualização.";
        QTest::newRow("smaller than the manifest says")
            << "smaller"
            << "O pacote de atualização chegou incompleto ou danificado; nada foi instalado.";
        QTest::newRow("larger than the manifest says")
            << "larger"
            << "O pacote de atualização chegou incompleto ou danificado; nada foi instalado.";
        QTest::newRow("not served") << "404"
                                    << "O servidor não entregou o pacote de atualização.";
        QTest::newRow("disk full") << "full"
                                   << "Não há espaço livre no disco para baixar a atualização.";
    }
    void badPackagesInstallNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // A reference into the server's answers: changes made through it are what the updater will
        // be served.
        ScriptedServer::Answer &package =
            m_server.answers["/stable/orvalo-0.1.19-linux-x86_64.tar.gz"];
        // Flips one bit in the middle. The size stays right, so only the signature can tell.
        if (fault == "data")
            package.body[package.body.size() / 2] =
                char(package.body[package.body.size() / 2] ^ 0x40);
        // The signature over the package still holds; what fails is minisign's second signature,
        // which covers the trusted comment.
        if (fault == "comment")
            publish({}, {{"signature",
                          QString::fromLatin1(
                              withTrustedComment(m_signature, "orvalo 9.9.9").toBase64())}});
        if (fault == "key")
            publish(
                {},
                {{"signature",
                  QString::fromLatin1(
                      Minisign::sign(file("package.tar.gz"), file("stranger.key")).toBase64())}});
        if (fault == "garbage")
            publish({}, {{"signature", "bm90IGEgc2lnbmF0dXJl"}});
        // A third of the bytes under a Content-Length for all of them, so the client can tell a
        // dropped connection from a short file.
        if (fault == "cut")
            package.cutAfter = m_package.size() / 3;
        // The package arrives whole and agrees with its Content-Length; only the manifest's size,
        // 1000 bytes more, disagrees.
        if (fault == "smaller")
            publish({}, {{"size", m_package.size() + 1000}});
        if (fault == "larger")
            publish({}, {{"size", m_package.size() - 1000}});
        if (fault == "404")
            m_server.answers.remove("/stable/orvalo-0.1.19-linux-x86_64.tar.gz");
        if (fault == "full") {
            // Every write to /dev/full fails as on a full disk.
            QVERIFY(QDir().mkpath(m_root + "/downloads"));
            // The download writes to this .part name first and follows the link, so its first
            // bytes already fail.
            QVERIFY(QFile::link("/dev/full",
                                m_root + "/downloads/orvalo-0.1.19-linux-x86_64.tar.gz.part"));
        }
        Updater updater(settings());
        updater.startupEnded();
        Events events;
        QCOMPARE(update(updater, events), message);
        // Finished tells the listener that the new version is in place, so no failed update may
        // send it.
        for (const UpdateEvent &event : events.all)
            QVERIFY(event.kind != EventKind::Finished);
        verifyNothingInstalled();
        // A damaged package is not kept for a next attempt.
        if (fault == "data" || fault == "comment" || fault == "key" || fault == "larger")
            QVERIFY(
                !QFileInfo::exists(m_root + "/downloads/orvalo-0.1.19-linux-x86_64.tar.gz.part"));
    }

    // A copy that does not update itself never asks the server, and says
    // why once.
    void updatesApplyOnlyToAPerUserInstall_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        QTest::newRow("a build tree") << "executable"
                                      << "is not a per-user install";
        QTest::newRow("installed by the package manager")
            << "dpkg"
            << "belongs to the system's package manager (dpkg)";
        QTest::newRow("no manifest address") << "no endpoint"
                                             << "no release manifest address";
        QTest::newRow("plain http to another machine") << "http"
                                                       << "must be https";
        QTest::newRow("an address that is no manifest") << "path"
                                                        << "end in /latest.json";
        QTest::newRow("no public key") << "no key"
                                       << "no update public key";
    }
    void updatesApplyOnlyToAPerUserInstall()
    {
        QFETCH(QString, change);
        QFETCH(QString, why);
        UpdateSettings s = settings();
        if (change == "executable")
            s.executable = file("build/bin/orvalo");
        if (change == "dpkg") {
            // This path is no per-user install either. The reason expected is dpkg, so the
            // package's file list is consulted before the folder layout.
            s.executable = "/usr/lib/orvalo/bin/orvalo";
            s.packageFiles = file("orvalo.list");
            QVERIFY(writeAll(s.packageFiles,
                             "/.\n/usr\n/usr/bin/orvalo\n/usr/lib/orvalo/bin/orvalo\n"));
        }
        if (change == "no endpoint")
            s.endpoint = QUrl();
        // Plain http is refused for another machine, while the loopback server of the other tests
        // is allowed to use it.
        if (change == "http")
            s.endpoint = QUrl("http://example.test/stable/latest.json");
        if (change == "path")
            s.endpoint = m_server.url("/stable/manifest.json");
        if (change == "no key")
            s.publicKey.clear();
        Updater updater(s);
        updater.startupEnded();
        // Besides hiding the message, this fails the test if it never appears. The reason is
        // escaped because some hold dots and parentheses.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Updates are off: .*" +
                                                           QRegularExpression::escape(why)));
        QCOMPARE(syncWait(updater.check()).has_value(), false);
        QCOMPARE(syncWait(updater.check()).has_value(), false);
        // Matters most in the rows whose address still points at this server: the refusal comes
        // before any request.
        QVERIFY(m_server.requested.isEmpty());
    }

    void anInvalidPublicKeyFailsTheCheck()
    {
        UpdateSettings s = settings();
        s.publicKey = "bm90IGEga2V5";
        Updater updater(s);
        updater.startupEnded();
        Events events;
        // A key that is set but unusable is an error the user sees, whereas a missing key quietly
        // turns updates off.
        QCOMPARE(update(updater, events),
                 QString("A chave que verifica as atualizações é inválida."));
        QVERIFY(m_server.requested.isEmpty());
    }

    // Start-up is the first frame's alone: no request before it.
    void theCheckWaitsForTheFirstFrame()
    {
        Updater updater(settings());
        bool done = false;
        std::optional<AvailableUpdate> found;
        // Kept in a variable because the coroutine reads its captures from the lambda object,
        // which has to outlive the wait.
        auto checking = [&]() -> QCoro::Task<> {
            found = co_await updater.check();
            done = true;
        };
        // Started without waiting for it: it runs until check() suspends and goes on from the
        // event loop.
        checking();
        // Keeps the event loop turning, so that a request sent too early would have time to reach
        // the server.
        QTest::qWait(300);
        QVERIFY(!done);
        QVERIFY(m_server.requested.isEmpty());
        updater.startupEnded();
        QTRY_VERIFY(done);
        QVERIFY(found);
    }

    // An update installed by a run that could not restart is not fetched
    // again: the next run restarts into it.
    void anInstalledUpdateIsNotFetchedAgain()
    {
        {
            // The first run installs 0.1.19 and ends without a restart.
            Updater updater(settings());
            updater.startupEnded();
            Events events;
            QCOMPARE(update(updater, events), QString());
        }
        m_server.requested.clear();
        // The settings still say 0.1.18 is running, as they would after a restart that did not
        // happen.
        Updater again(settings());
        again.startupEnded();
        Events events;
        QCOMPARE(update(again, events), QString());
        QCOMPARE(m_server.requested, QStringList({"/stable/latest.json"}));
        // Finished alone, without Started or Progress: the caller is told the version is ready and
        // nothing is downloaded.
        QCOMPARE(events.all.size(), 1);
        QCOMPARE(events.all.first().kind, EventKind::Finished);
    }

    void aRestartWithNothingToRunFails()
    {
        // `current` still names 0.1.18, but its program is gone.
        QVERIFY(QFile::remove(m_root + "/versions/0.1.18/bin/orvalo"));
        bool ended = false;
        Restarter restarter(settings().executable, [&ended] { ended = true; });
        try {
            syncWait(restarter.restart());
            // Reached only if restart() did not throw.
            QFAIL("restarted into nothing");
        } catch (const UpdateError &error) {
            // No sentence of its own: the notice says the fixed one.
            QVERIFY(error.message().isEmpty());
            QVERIFY(!error.detail().isEmpty());
        }
        // A failed restart must leave the running program alive, so the callback that ends it is
        // not called.
        QVERIFY(!ended);
        QVERIFY(restarter.pending().isEmpty());
        // With nothing pending this just returns true: a run that ends without a restart is no
        // failure.
        QVERIFY(restarter.execPending({"orvalo"}));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
