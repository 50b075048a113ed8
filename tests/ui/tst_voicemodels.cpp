/*
 * Tests the download, conversion and installation of a speech model, and the offer that leads a
 * user to it from the microphone. initTestCase() reads published model files into memory and
 * serves them from a local HTTP server, which the tests steer through m_status and watch through
 * m_ranges. The first tests use the store alone: states, progress, resuming, failures and a file
 * chosen by the user. The last two join store, recorder and offer, with a fake microphone feeding
 * a recorded note; one of them also runs the planning service, which transcribes with the model
 * the store has just installed.
 */
#include "service/embeddedservice.h"
#include "service/speech/modelfile.h"
#include "service/speech/voicemodels.h"
#include "ui/assistant/voicemodelstore.h"
#include "ui/assistant/voiceoffer.h"
#include "ui/assistant/voicerecorder.h"
#include "windowharness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using orvalo::ui::VoiceModelStore;
using orvalo::ui::VoiceOffer;
using orvalo::ui::VoiceRecorder;
using State = VoiceModelStore::State;

namespace {

// A microphone that "records" a spoken fixture when it is stopped.
class NoteMicrophone : public orvalo::platform::Microphone
{
public:
    explicit NoteMicrophone(int &starts) : m_starts(starts) {}
    bool start() override
    {
        ++m_starts;
        return true;
    }
    void stop() override
    {
        // If the fixture cannot be opened the bytes are empty, but finished is still emitted, so a
        // caller waiting for it is not left hanging.
        QFile note(QStringLiteral(ORVALO_SPEECH_DATA "/note.ogg"));
        const QByteArray bytes = note.open(QIODevice::ReadOnly) ? note.readAll() : QByteArray();
        // Queued, so finished arrives after stop() has returned and the event loop runs. With this
        // as the context object, the pending call is dropped if the microphone is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, bytes] { emit finished(bytes, QStringLiteral("audio/ogg")); },
            Qt::QueuedConnection);
    }
    bool frequencyData(Bins &) override { return false; }

private:
    // Refers to a counter owned by the test, which must outlive the microphone; the tests declare
    // it before the recorder for that reason.
    int &m_starts;
};

} // namespace

// The store against a local stand-in of the hub that serves the published
// openai/whisper-tiny (fetched once into the build tree) the way the hub does:
// a listing with each file's hash, and the files with ranges.
class TestVoiceModels : public QObject
{
    Q_OBJECT

    QHttpServer m_hub;
    QUrl m_hubUrl;
    QHash<QString, QByteArray> m_files;
    // Status of the listing route alone; the file route ignores it. Any value but 200 is answered
    // without a listing, so a download fails at its first step.
    int m_status = 200;
    // The Range header of each file request in order of arrival, empty for a request that asked
    // for the whole file.
    QList<QByteArray> m_ranges;

    static QString published() { return qEnvironmentVariable("ORVALO_TEST_MODEL_DIR"); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips all tests of the class, so a build without the model
        // files still passes.
        if (published().isEmpty())
            QSKIP("ORVALO_TEST_MODEL_DIR names no published model");
        QJsonArray listing;
        for (const char *name :
             {"config.json", "preprocessor_config.json", "vocab.json", "model.safetensors"}) {
            QFile file(QDir(published()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            m_files.insert(QString::fromLatin1(name), bytes);
            QJsonObject entry{{"type", "file"}, {"path", name}, {"size", bytes.size()}};
            // The weights file carries a SHA-256 of its contents under "lfs", next to the "oid"
            // that all entries get below.
            if (QByteArray(name).endsWith(".safetensors"))
                entry.insert(
                    "lfs",
                    QJsonObject{
                        {"oid",
                         QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
                        {"size", bytes.size()}});
            // This is the id Git gives a blob: SHA-1 over a header with the size, a zero byte and
            // then the contents. A file holding "hello" is hashed as "blob 5", the zero byte,
            // "hello".
            entry.insert("oid", QString::fromLatin1(
                                    QCryptographicHash::hash(
                                        "blob " + QByteArray::number(bytes.size()) + '\0' + bytes,
                                        QCryptographicHash::Sha1)
                                        .toHex()));
            listing.append(entry);
        }
        // The listing is copied into the handler, but m_status is read at each request, so a test
        // can make the hub refuse and recover while it is running.
        m_hub.route("/api/models/openai/whisper-tiny/tree/main", [this, listing] {
            if (m_status != 200)
                return QHttpServerResponse(QHttpServerResponder::StatusCode(m_status));
            return QHttpServerResponse(listing);
        });
        m_hub.route(
            "/openai/whisper-tiny/resolve/main/<arg>",
            [this](const QString &name, const QHttpServerRequest &request) {
                const QByteArray range = request.value("Range");
                m_ranges.append(range);
                const QByteArray &bytes = m_files[name];
                if (!range.startsWith("bytes="))
                    return QHttpServerResponse("application/octet-stream", bytes);
                // Takes the number out of an open-ended range by cutting the 6 characters of
                // "bytes=" and the final dash. "bytes=1048576-" has 14 characters, so mid(6, 7)
                // gives 1048576. A range with an end would not be read correctly.
                const qint64 from = range.mid(6, range.size() - 7).toLongLong();
                QHttpServerResponse partial("application/octet-stream", bytes.mid(from),
                                            QHttpServerResponder::StatusCode::PartialContent);
                // The last position is inclusive, hence size - 1: a 10-byte file resumed at 4 is
                // answered with "bytes 4-9/10".
                partial.addHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(bytes.size() - 1) + '/' +
                                                       QByteArray::number(bytes.size()));
                return partial;
            });
        // Without a port given the system picks a free one, so parallel runs do not collide; 0
        // means listening failed.
        const quint16 port = m_hub.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        m_hubUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    void init()
    {
        // A test or data row that made the hub refuse must not pass that on to the next one.
        m_status = 200;
        m_ranges.clear();
    }

    // From nothing to an installed model: the sizes offered, progress while it
    // comes, then the model in place, checked, with its record; and removal.
    void downloadsConvertsAndRemoves()
    {
        QTemporaryDir data;
        VoiceModelStore store(data.path());
        store.setHub(m_hubUrl);
        QVERIFY(!store.hasModel());
        QCOMPARE(store.models(), QStringList({"tiny", "base", "small"}));
        QVERIFY(store.models().contains(store.defaultModel()));
        // Asked before download() is called, so the sizes can be shown to the user while nothing
        // has been fetched yet.
        QVERIFY(store.downloadBytes("tiny") > 150000000);
        QVERIFY(store.downloadBytes("small") > store.downloadBytes("base"));
        QSignalSpy progress(&store, &VoiceModelStore::progressChanged);
        QSignalSpy states(&store, &VoiceModelStore::stateChanged);
        QSignalSpy installed(&store, &VoiceModelStore::installed);
        QList<State> seen;
        // Records the state at each signal. The comparison below is exact, so a state that is
        // skipped, repeated or out of order fails the test.
        connect(&store, &VoiceModelStore::stateChanged, this, [&] { seen.append(store.state()); });
        store.download("tiny");
        // download() must change the state before it returns; the waits on Idle in other tests
        // rely on that.
        QCOMPARE(store.state(), State::Downloading);
        QCOMPARE(store.busyModel(), "tiny");
        QTRY_COMPARE_WITH_TIMEOUT(installed.size(), 1, 120000);
        QCOMPARE(seen, QList<State>({State::Downloading, State::Preparing, State::Idle}));
        QVERIFY(store.errorMessage().isEmpty());
        QVERIFY(progress.size() > 2);
        QCOMPARE(store.receivedBytes(), store.totalBytes());
        QCOMPARE(store.installedModel(), "tiny");
        // The service in the offer test is given this same path, which is how it finds what the
        // store installed.
        const QString path = orvalo::speech::installedModelPath(data.path());
        QCOMPARE(store.installedBytes(), QFileInfo(path).size());
        QVERIFY(orvalo::speech::inspectModelFile(path, nullptr));
        // The published files are gone once the model is made of them.
        QVERIFY(!QDir(orvalo::speech::modelDownloadFolder(data.path()) + "/tiny").exists());
        // Another store of the same folder (the next start) sees it.
        QCOMPARE(VoiceModelStore(data.path()).installedModel(), "tiny");

        store.remove();
        QVERIFY(!store.hasModel());
        QVERIFY(!QFile::exists(path));
    }

    // A cancelled download keeps what came and goes on from there.
    void cancelThenResume()
    {
        QTemporaryDir data;
        VoiceModelStore store(data.path());
        store.setHub(m_hubUrl);
        // Cancels from inside the progress signal once more than 10 MiB (10485760 bytes) have
        // come. The check of the state keeps a progress signal sent in any other phase from
        // cancelling again.
        connect(&store, &VoiceModelStore::progressChanged, &store, [&] {
            if (store.receivedBytes() > 10 * 1024 * 1024 && store.state() == State::Downloading)
                store.cancel();
        });
        store.download("tiny");
        // The state left Idle inside download(), so this waits for the cancellation and cannot
        // pass too early.
        QTRY_COMPARE_WITH_TIMEOUT(store.state(), State::Idle, 60000);
        QVERIFY(!store.hasModel());
        QVERIFY(store.errorMessage().isEmpty());
        const qint64 stoppedAt = store.receivedBytes();
        QVERIFY(stoppedAt < store.totalBytes());
        // Removes the cancelling lambda, whose context object is the store itself. Left connected,
        // it would stop the second download as soon as its progress passed 10 MiB.
        store.disconnect(&store);

        // Forgets the requests of the first download, so a range found below must come from the
        // second.
        m_ranges.clear();
        QSignalSpy installed(&store, &VoiceModelStore::installed);
        store.download("tiny");
        QTRY_COMPARE_WITH_TIMEOUT(installed.size(), 1, 120000);
        QCOMPARE(store.installedModel(), "tiny");
        QVERIFY2(std::any_of(m_ranges.cbegin(), m_ranges.cend(),
                             [](const QByteArray &range) { return range.startsWith("bytes="); }),
                 "nothing was resumed");
    }

    // Every failure is one Portuguese sentence; the installed model stays.
    void failuresAreTold_data()
    {
        // The fault is a keyword that the test turns into a setup: "404" changes the hub's status,
        // "closed" points the store at another port, and "file" installs a bad file instead of
        // downloading.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("not served") << "404" << VoiceModelStore::kRefusedMessage;
        QTest::newRow("no hub") << "closed" << VoiceModelStore::kNetworkMessage;
        QTest::newRow("a chosen file that is no model")
            << "file" << VoiceModelStore::kNotAModelMessage;
    }
    void failuresAreTold()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QTemporaryDir data;
        // Opening a file for writing does not create its folder, so the folder has to be there
        // first.
        QDir().mkpath(data.filePath("voice"));
        QFile mine(orvalo::speech::installedModelPath(data.path()));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("whatever was installed");
        mine.close();
        VoiceModelStore store(data.path());
        // A model file that lies in place without a record of its origin is reported as "file".
        // The same answer after the failure shows that the installed model was not replaced.
        QCOMPARE(store.installedModel(), "file");
        QUrl hub = m_hubUrl;
        if (fault == "404")
            m_status = 404;
        // Port 1 on the local machine, where nothing is expected to listen, so the connection
        // itself fails instead of being answered with an error status.
        if (fault == "closed")
            hub.setPort(1);
        store.setHub(hub);
        QSignalSpy failed(&store, &VoiceModelStore::failed);
        QTemporaryDir other;
        if (fault == "file") {
            QFile chosen(other.filePath("modelo.bin"));
            QVERIFY(chosen.open(QIODevice::WriteOnly));
            // 4096 equal bytes: the file exists and can be read, so it is its content that must be
            // turned down.
            chosen.write(QByteArray(4096, 'x'));
            chosen.close();
            store.installFile(QUrl::fromLocalFile(chosen.fileName()));
        } else {
            store.download("tiny");
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QCOMPARE(failed.first().first().toString(), message);
        QCOMPARE(store.errorMessage(), message);
        QCOMPARE(store.state(), State::Idle);
        QCOMPARE(store.installedModel(), "file");
        // Compares the bytes as well, since a failed attempt could leave the name right and the
        // file damaged.
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), "whatever was installed");
    }

    // A model file of the user's own is checked, then copied in.
    void installsAChosenFile()
    {
        QTemporaryDir source;
        VoiceModelStore first(source.path());
        first.setHub(m_hubUrl);
        QSignalSpy ready(&first, &VoiceModelStore::installed);
        // A real model is needed as the chosen file, so one store downloads it and its installed
        // file is handed to a second store in another folder.
        first.download("tiny");
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 120000);

        QTemporaryDir data;
        VoiceModelStore store(data.path());
        QSignalSpy installed(&store, &VoiceModelStore::installed);
        store.installFile(QUrl::fromLocalFile(orvalo::speech::installedModelPath(source.path())));
        QCOMPARE(store.state(), State::Installing);
        QTRY_COMPARE_WITH_TIMEOUT(installed.size(), 1, 60000);
        // The bytes are those of "tiny", but a file the user picked is recorded as "file" whatever
        // it contains.
        QCOMPARE(store.installedModel(), "file");
        QCOMPARE(store.installedBytes(), first.installedBytes());
    }

    // The microphone's first press without a model offers it and records
    // nothing; a recording the service could not transcribe for want of a
    // model is kept through a failed download and transcribed once the model
    // is in place, by the app's own service, with no second press.
    void offerKeepsTheRecordingUntilTheModelComes()
    {
        QTemporaryDir data;
        orvalo::service::EmbeddedService service;
        orvalo::service::ServiceOptions options;
        options.databaseUrl = "sqlite:" + data.filePath("planning.sqlite");
        // Nothing exists at this path when the service starts. The store installs to the same path
        // later, and the service has to use the model from there without being restarted.
        options.transcriptionModel = orvalo::speech::installedModelPath(data.path());
        options.transcriptionThreads = 2;
        QString error;
        QVERIFY2(service.start(options, &error), qPrintable(error));
        WindowHarness window(service.baseUrl().toString());
        window.signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");

        VoiceModelStore store(data.path());
        store.setHub(m_hubUrl);
        store.setNeeded(true);
        store.setDefaultModel("tiny");
        int starts = 0;
        VoiceRecorder recorder;
        recorder.setServices(window.context().windowServices());
        // The factory captures the counter by reference, so starts tells whether a microphone was
        // started at all, however many are made.
        recorder.setMicrophoneFactory([&] { return std::make_unique<NoteMicrophone>(starts); });
        VoiceOffer offer;
        offer.setRecorder(&recorder);
        offer.setModels(&store);
        QSignalSpy transcripts(&recorder, &VoiceRecorder::transcript);
        QSignalSpy failures(&recorder, &VoiceRecorder::failed);
        QSignalSpy ready(&offer, &VoiceOffer::ready);

        // With a needed model missing, the press must stop at the offer: the counter stays 0.
        offer.press();
        QCOMPARE(offer.state(), VoiceOffer::State::Offered);
        QCOMPARE(starts, 0);
        QVERIFY2(offer.message().contains("152 MB"), qPrintable(offer.message()));
        QCOMPARE(offer.acceptText(), "Baixar");
        QCOMPARE(offer.dismissText(), "Agora não");
        offer.dismiss();
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);

        // Recorded all the same (the model went away after the store looked).
        recorder.start();
        // Started on the recorder directly, because offer.press() would only show the offer again.
        // stop() makes the microphone deliver the note, and the service then has no model to
        // transcribe it with.
        recorder.stop();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.holdsRecording(), 20000);
        QCOMPARE(recorder.setback(), VoiceRecorder::Setback::NoModel);
        QCOMPARE(recorder.state(), VoiceRecorder::State::Idle);
        // A missing model is not signalled as a failure; it is kept as a setback, and the offer
        // opens again with a text about the waiting recording.
        QCOMPARE(failures.size(), 0);
        QCOMPARE(offer.state(), VoiceOffer::State::Offered);
        QVERIFY(offer.message().startsWith("Sua gravação está guardada"));
        QCOMPARE(offer.dismissText(), "Descartar gravação");

        // The hub refuses: one sentence, and the recording stays.
        m_status = 404;
        offer.accept();
        QTRY_COMPARE_WITH_TIMEOUT(offer.state(), VoiceOffer::State::Failed, 20000);
        QCOMPARE(offer.message(), VoiceModelStore::kRefusedMessage);
        QCOMPARE(offer.acceptText(), "Tentar de novo");
        QVERIFY(recorder.holdsRecording());

        m_status = 200;
        QList<VoiceOffer::State> seen;
        connect(&offer, &VoiceOffer::changed, this, [&] {
            // changed also fires for progress and new texts within one state, so repeats are
            // dropped and seen holds the transitions alone.
            if (seen.isEmpty() || seen.last() != offer.state())
                seen.append(offer.state());
        });
        QStringList progressTexts;
        connect(&offer, &VoiceOffer::changed, this, [&] {
            // Texts from before the first bytes are left out, so those collected are the ones that
            // report progress.
            if (offer.state() == VoiceOffer::State::Downloading && offer.progress() > 0)
                progressTexts.append(offer.message());
        });
        // The same call that accepted the first offer now retries after a failure; no new press is
        // needed.
        offer.accept();
        QCOMPARE(offer.state(), VoiceOffer::State::Downloading);
        QCOMPARE(offer.dismissText(), "Cancelar");
        QCOMPARE(offer.acceptText(), QString());
        // The four minutes cover download, conversion and transcription together. The transcript
        // only has to be non-empty, since its wording depends on the model.
        QTRY_COMPARE_WITH_TIMEOUT(transcripts.size(), 1, 240000);
        QVERIFY(!transcripts.first().first().toString().trimmed().isEmpty());
        QCOMPARE(seen.first(), VoiceOffer::State::Downloading);
        QVERIFY(seen.contains(VoiceOffer::State::Preparing));
        // The offer closes by itself at the end, and the recording is let go once its transcript
        // has arrived.
        QCOMPARE(seen.last(), VoiceOffer::State::Hidden);
        QVERIFY(!progressTexts.isEmpty());
        QVERIFY2(progressTexts.last().startsWith("Baixando o modelo de voz: "),
                 qPrintable(progressTexts.last()));
        QVERIFY(!recorder.holdsRecording());
        // Nothing waited for a second press, so there is no notice.
        QCOMPARE(ready.size(), 0);
        QCOMPARE(failures.size(), 0);

        // With the model in place the press records at once.
        offer.press();
        QCOMPARE(recorder.state(), VoiceRecorder::State::Recording);
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
        recorder.cancel();
        QTRY_COMPARE(recorder.state(), VoiceRecorder::State::Idle);
    }

    // Without a recording waiting, the end of the download says so and the
    // microphone waits for the user; cancelling closes the offer; a store
    // that is not needed (a remote service) offers nothing.
    void offerWithoutARecording()
    {
        QTemporaryDir data;
        VoiceModelStore store(data.path());
        store.setHub(m_hubUrl);
        store.setNeeded(true);
        store.setDefaultModel("tiny");
        int starts = 0;
        VoiceRecorder recorder;
        // No service is set on this recorder: the test never finishes a recording, so nothing is
        // sent for transcription.
        recorder.setMicrophoneFactory([&] { return std::make_unique<NoteMicrophone>(starts); });
        VoiceOffer offer;
        offer.setRecorder(&recorder);
        offer.setModels(&store);
        QSignalSpy ready(&offer, &VoiceOffer::ready);

        offer.press();
        offer.accept();
        QCOMPARE(offer.state(), VoiceOffer::State::Downloading);
        // Dismissing during a download cancels it. The offer hides at once, while the store may
        // take a moment to reach Idle, hence the wait. A cancellation leaves no error message
        // behind.
        offer.dismiss();
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
        QTRY_COMPARE(store.state(), State::Idle);
        QVERIFY(store.errorMessage().isEmpty());

        offer.press();
        offer.accept();
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 120000);
        QCOMPARE(ready.first().first().toString(), VoiceOffer::kReadyMessage);
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
        // The end of the download announces that the model is ready but must not start the
        // microphone by itself.
        QCOMPARE(starts, 0);

        QTemporaryDir remote;
        VoiceModelStore elsewhere(remote.path());
        elsewhere.setNeeded(false);
        // The second store has no model either, but it is marked as not needed, so the press goes
        // straight through to the recorder and the counter rises to 1.
        offer.setModels(&elsewhere);
        offer.press();
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
        QCOMPARE(recorder.state(), VoiceRecorder::State::Recording);
        QCOMPARE(starts, 1);
        recorder.cancel();
    }
};

QTEST_MAIN(TestVoiceModels)
#include "tst_voicemodels.moc"
