#include "fakeservice.h"
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/assistant/conversationstate.h"
#include "ui/assistant/draftreview.h"
#include "ui/assistant/voiceoffer.h"
#include "ui/assistant/voicerecorder.h"
#include "ui/planner/categories/palette.h"
#include "windowharness.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// Three errands, of which the first has an hour. The tests lean on this shape: three drafts come
// back, and the timed one is found by the word for the appointment.
const QString kDump = QStringLiteral(
    "amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade e responder o Pedro");

// A microphone the test drives: what it records and when it stops.
class FakeMicrophone : public platform::Microphone
{
public:
    // Kept outside the microphone because the recorder creates and destroys microphones through
    // its factory. The test sets behaviour here and still reads the counters after a microphone is
    // gone.
    struct Script
    {
        // Makes start() report failure; the attempt is still counted in starts.
        bool refuse = false;
        QByteArray recording = "OggS-voice";
        QString mimeType = QStringLiteral("audio/ogg");
        int starts = 0;
        int stops = 0;
        // Set by the constructor and cleared by the destructor, so a test can tell whether the
        // recorder has let go of its microphone.
        bool alive = false;
        // Unset means no analysis is available, which frequencyData() reports by returning false.
        std::optional<Bins> bins;
    };

    // Holds a reference, so the script must outlive the microphone. The tests declare the script
    // before the recorder; locals are destroyed in reverse, and the destructor can still write to
    // it.
    explicit FakeMicrophone(Script &script) : m_script(script) { m_script.alive = true; }
    ~FakeMicrophone() override { m_script.alive = false; }

    bool start() override
    {
        ++m_script.starts;
        return !m_script.refuse;
    }
    // Counts at once but delivers finished() through the event loop, so a caller sees stop()
    // return before the recording arrives. The recording and type are read from the script at
    // delivery, not at the call. With this object as context, a pending delivery is dropped if the
    // microphone is destroyed first.
    void stop() override
    {
        ++m_script.stops;
        // The platform reports the stop later, as an event.
        QMetaObject::invokeMethod(
            this, [this] { emit finished(m_script.recording, m_script.mimeType); },
            Qt::QueuedConnection);
    }
    // On false the caller's bins are left untouched.
    bool frequencyData(Bins &bins) override
    {
        if (!m_script.bins)
            return false;
        bins = *m_script.bins;
        return true;
    }
    // Lets a test report any recorded size without producing that many bytes.
    void grow(qint64 bytes) { emit recordedBytes(bytes); }

private:
    Script &m_script;
};

} // namespace

// Mavi's panel against the real planning service, the way the calendar
// page uses it: a brain dump, its drafts edited, approved onto the plan or
// rejected; the history; a service that is gone; and voice notes uploaded
// through the service to a transcription backend.
class TestAssistantPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One backend serves the whole run, so init() clears it between tests; otherwise the upload
    // counts would include earlier tests.
    FakeService m_speech; // the OpenAI-compatible transcription backend
    // The service, window and state are rebuilt for each test and depend on each other in this
    // order: the window needs the service's address, and the state needs the window's services and
    // store.
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<ConversationState> m_state;
    // Borrowed from m_window, so it is valid only from init() until cleanup() resets the window.
    CalendarDataProvider *m_store = nullptr;

    ServiceTables &services() { return m_window->services(); }
    QList<Task> serviceTasks() { return syncWait(services().task.getTasksWithSchedules()); }
    // Needs at least one message. The reference points into the model's rows, so the tests copy
    // out an id before a call that can change the list.
    const MessageRow &lastMessage() { return m_state->messages()->records().last(); }
    // Returns a copy, and an empty list when the last message has no metadata.
    QList<TaskDraft> proposedDrafts()
    {
        return lastMessage().message.metadata.value_or(MessageMetadata{}).drafts;
    }
    // Matches the whole title exactly, and finds optimistic entries as well as confirmed ones.
    bool storeHasTask(const QString &title)
    {
        return std::any_of(m_store->tasks().cbegin(), m_store->tasks().cend(),
                           [&](const Task &t) { return t.title == title; });
    }

private slots:
    // Some tests provoke failed calls on purpose, so the API warnings would only clutter the
    // output.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
    }

    // Qt Test runs this before each test function and again for each data row, so every voiceNotes
    // row also gets its own service and database.
    void init()
    {
        // Static so the number keeps rising across calls: the first run uses planning1.sqlite, the
        // next planning2.sqlite. No test sees another's tasks or conversations, though all files
        // share one temporary directory.
        static int run = 0;
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/planning%1.sqlite").arg(++run);
        // Must be set before start(), so the service sends its transcriptions to the fake backend.
        options.transcribeUrl = m_speech.baseUrl() + "/v1";
        QString error;
        // A failure here returns from init(), and Qt Test then skips the test function, so the
        // tests can rely on the objects built below.
        QVERIFY2(m_service->start(options, &error), qPrintable(error));
        m_window = std::make_unique<WindowHarness>(m_service->baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        m_store = &m_window->store();
        // The store is loaded before the state receives it, so later task counts start from a
        // settled store.
        syncWait(m_store->ensureLoaded());
        m_state = std::make_unique<ConversationState>();
        m_state->setServices(m_window->context().windowServices());
        m_state->setStore(m_store);
        syncWait(m_state->loadFirstPage());
        m_speech.clear();
    }

    // Tears down in reverse order of dependence: the state uses the window's store and services,
    // and the window talks to the service. Resetting an already empty pointer is harmless, which
    // matters because one test destroys the service itself.
    void cleanup()
    {
        m_state.reset();
        m_window.reset();
        m_service.reset();
    }

    void aBrainDumpEditedAndApprovedOntoThePlan()
    {
        QSignalSpy change(m_state.get(), &ConversationState::change);
        QCOMPARE(m_state->conversations()->count(), 0);
        // The call is held rather than awaited, so the next check sees the state while the request
        // is under way.
        auto sending = m_state->send(kDump);
        // Shown at once, before Mavi answers; a second message waits.
        QVERIFY(m_state->isSending());
        syncWait(std::move(sending));
        QVERIFY(!m_state->isSending());
        QCOMPARE(m_state->error(), QString());

        // The first message made the conversation, titled after it.
        QCOMPARE(m_state->conversations()->count(), 1);
        // The title is the first 60 characters of the message, cut without regard to words: here
        // it ends at "proposta do".
        QCOMPARE(m_state->conversationList().first().title, std::optional(kDump.left(60)));
        QCOMPARE(m_state->activeId(), m_state->conversationList().first().id);
        QCOMPARE(m_state->messages()->count(), 2);
        // The optimistic row had a "temp-" id; once the exchange is done it must carry the
        // service's id.
        QVERIFY(!m_state->messages()->records().first().message.id.startsWith("temp-"));
        QVERIFY(MessageRowTraits::value(lastMessage(), MessageListModel::ShowDraftsRole).toBool());
        QVERIFY(!m_state->quickReplies().isEmpty());
        QCOMPARE(change.count(), 0); // drafts only: nothing changed on the plan yet

        // The card's copy, edited: a new category and a longer consultation.
        DraftReviewModel card;
        // The card edits its own copy, so the message keeps the original proposal until approve()
        // is given the edited drafts.
        card.setDrafts(proposedDrafts());
        QCOMPARE(card.count(), 3);
        int consulta = -1;
        // Searching without the first letter matches the title whether or not it is capitalised,
        // since contains() is case sensitive. The index stays at -1 when nothing matches, which
        // the check below catches.
        for (int i = 0; i < card.count(); ++i)
            if (card.drafts().at(i).title.contains("onsulta"))
                consulta = i;
        QVERIFY(consulta >= 0);
        QVERIFY(card.data(card.index(consulta), DraftReviewModel::TimedRole).toBool());
        card.setDuration(consulta, 90);
        card.setGroup(consulta, "Saúde da Ana");
        // Copied after both edits, so the later comparisons expect the edited end time and
        // category, not the proposed ones.
        const TaskDraft edited = card.drafts().at(consulta);
        const QString messageId = lastMessage().message.id;

        // Again held back: the checks up to the wait look at the optimistic tasks and action
        // lines.
        auto approving = m_state->approve(messageId, card.drafts());
        // On the plan at once, with temporary identities; the card became
        // one action line per draft.
        for (const TaskDraft &d : card.drafts())
            QVERIFY(storeHasTask(d.title));
        QCOMPARE(lastMessage().message.metadata->actions.size(), 3);
        QVERIFY(!MessageRowTraits::value(lastMessage(), MessageListModel::ShowDraftsRole).toBool());
        // Action lines follow the order of the drafts, so the index found in the card also picks
        // the matching line.
        QCOMPARE(MessageRowTraits::value(lastMessage(), MessageListModel::ActionLinesRole)
                     .toStringList()
                     .at(consulta),
                 "Criou: " + edited.title);
        syncWait(std::move(approving));

        // The service has them with the edited times and the new category.
        const QList<Task> onService = serviceTasks();
        const auto it = std::find_if(onService.cbegin(), onService.cend(),
                                     [&](const Task &t) { return t.title == edited.title; });
        QVERIFY(it != onService.cend());
        // The schedule is optional and is dereferenced on the next lines, so it is checked first.
        QVERIFY(it->schedule);
        // A draft carries its times as text and a task carries them parsed, so the draft's side is
        // parsed to compare moments rather than spellings.
        QCOMPARE(it->schedule->startDate, parseTimestamp(*edited.startDate));
        QCOMPARE(it->schedule->endDate, parseTimestamp(*edited.endDate));
        QCOMPARE(it->group, QStringLiteral("Saúde da Ana"));
        // Polled because the store may learn of the new category after approve() has finished.
        QTRY_VERIFY(m_store->categoryNamed("Saúde da Ana"));
        // Nobody picked a colour for the new category; it is expected to be the one the palette
        // derives from the name.
        QCOMPARE(m_store->categoryNamed("Saúde da Ana")->color,
                 std::optional(palette::nameFor("Saúde da Ana")));
        // The store's copies carry the service's identities.
        QTRY_VERIFY(std::none_of(m_store->tasks().cbegin(), m_store->tasks().cend(),
                                 [](const Task &t) { return t.id.startsWith("temp-"); }));
        // Exactly three: the confirmed tasks replace the optimistic ones instead of joining them.
        // The cast gives both sides the same type, which the macro requires.
        QTRY_COMPARE(int(m_store->tasks().size()), 3);
        // Mavi's confirmation closes the exchange, and it alone lists what was
        // created: the source message's own lines go, or "Criou" shows twice.
        QCOMPARE(m_state->messages()->count(), 3);
        QCOMPARE(lastMessage().message.role, QStringLiteral("assistant"));
        // Gathers the lines of every message, because a duplicate could sit on the proposal as
        // well as on the confirmation.
        QStringList listed;
        for (const MessageRow &row : m_state->messages()->records())
            listed +=
                MessageRowTraits::value(row, MessageListModel::ActionLinesRole).toStringList();
        QCOMPARE(listed.count("Criou: " + edited.title), 1);
    }

    void rejectingAsksForAnotherProposal()
    {
        syncWait(m_state->send(kDump));
        const QString proposal = lastMessage().message.id;
        m_state->discardDrafts(proposal);
        // Looked up by id because rejecting starts a new message right away, so the proposal need
        // not be the last row any more.
        const int row = m_state->messages()->indexOf(proposal);
        QVERIFY(!MessageRowTraits::value(m_state->messages()->records().at(row),
                                         MessageListModel::ShowDraftsRole)
                     .toBool());
        QVERIFY(m_state->isSending());
        // discardDrafts() gives the test nothing to wait on, so the end of the follow-up exchange
        // is polled.
        QTRY_VERIFY(!m_state->isSending());
        // Dump, proposal, the request for an adjustment, and the new answer, which puts the
        // request at index 2.
        QCOMPARE(m_state->messages()->count(), 4);
        const MessageRow &asked = m_state->messages()->records().at(2);
        QCOMPARE(asked.message.role, QStringLiteral("user"));
        QCOMPARE(asked.message.content, ConversationState::kAdjustText);
        QCOMPARE(lastMessage().message.role, QStringLiteral("assistant"));
        QVERIFY(serviceTasks().isEmpty());
    }

    void aFailedApprovalBringsTheCardBack()
    {
        syncWait(m_state->send(kDump));
        DraftReviewModel card;
        card.setDrafts(proposedDrafts());
        // The changed title tells a card restored from the submitted drafts apart from one
        // restored from the original proposal.
        card.setTitle(0, "Título meu");
        const QList<TaskDraft> submitted = card.drafts();
        const QString messageId = lastMessage().message.id;
        QSignalSpy change(m_state.get(), &ConversationState::change);

        // Only the service goes; the window, store and state stay, so the calls below fail against
        // an address that no longer answers.
        m_service.reset(); // the service is gone
        syncWait(m_state->approve(messageId, submitted));
        // The optimistic tasks must be taken back out of the store, both by title and by temporary
        // id.
        QVERIFY(!storeHasTask("Título meu"));
        QVERIFY(std::none_of(m_store->tasks().cbegin(), m_store->tasks().cend(),
                             [](const Task &t) { return t.id.startsWith("temp-"); }));
        const MessageRow &back = lastMessage();
        QVERIFY(MessageRowTraits::value(back, MessageListModel::ShowDraftsRole).toBool());
        QCOMPARE(back.message.metadata->drafts.first().title, QStringLiteral("Título meu"));
        // The restored draft must come back without a group colour of its own.
        QVERIFY(!back.message.metadata->drafts.first().groupColor);
        QCOMPARE(m_window->errorNotices(), QStringList{ConversationState::kApproveFailedNotice});
        // The call's English ("Failed to commit drafts") stays in the log.
        QCOMPARE(m_state->error(), QStringLiteral("Erro ao aprovar tarefas"));
        // Even a failed approval signals a change, and it does so once.
        QCOMPARE(change.count(), 1);

        // Sending fails the same way and leaves no optimistic message.
        const int before = m_state->messages()->count();
        // The count is the same as before because the optimistic row is removed again when the
        // send fails.
        syncWait(m_state->send("mais uma coisa"));
        QCOMPARE(m_state->messages()->count(), before);
        QCOMPARE(m_state->error(), QStringLiteral("Erro ao enviar mensagem"));
        QVERIFY(!m_state->isSending());
    }

    void historyPagesOpensAndDeletes()
    {
        // Two more than a page of 20, so the first page is full and the second holds the remaining
        // 2.
        for (int i = 0; i < 22; ++i)
            syncWait(services().conversation.createConversation());
        // A second state on the same service, with its own lists and active conversation. The one
        // from init() loaded its first page before these conversations existed.
        ConversationState fresh;
        fresh.setServices(m_window->context().windowServices());
        fresh.setStore(m_store);
        syncWait(fresh.loadFirstPage());
        QCOMPARE(fresh.conversations()->count(), 20);
        QVERIFY(fresh.hasMoreConversations());
        syncWait(fresh.loadMore());
        QCOMPARE(fresh.conversations()->count(), 22);
        QVERIFY(!fresh.hasMoreConversations());
        QCOMPARE(fresh.page(), 2);
        // With nothing left, loadMore() must neither fetch nor advance the page number, which
        // stays at 2.
        syncWait(fresh.loadMore()); // nothing more to fetch
        QCOMPARE(fresh.page(), 2);

        // A conversation with messages opens from the history.
        syncWait(m_state->send("preciso ligar pro banco"));
        // The conversation was made through the other state, so this one has to fetch its messages
        // by id.
        const QString talked = m_state->activeId();
        // Makes an empty conversation active first, so the two messages seen after opening can
        // only come from the opened one.
        syncWait(fresh.createConversation());
        QCOMPARE(fresh.messages()->count(), 0);
        syncWait(fresh.openConversation(talked));
        QCOMPARE(fresh.activeId(), talked);
        QCOMPARE(fresh.messages()->count(), 2);

        // Deleting the active one empties the messages.
        syncWait(fresh.removeConversation(talked));
        QCOMPARE(fresh.activeId(), QString());
        QCOMPARE(fresh.messages()->count(), 0);
        QCOMPARE(fresh.conversations()->indexOf(talked), -1);
        // A conversation that is gone fails to open and keeps what is shown.
        syncWait(fresh.openConversation(talked));
        QCOMPARE(fresh.error(), QStringLiteral("Erro ao carregar conversa"));
        QVERIFY(!fresh.isLoading());
    }

    // Column names and types must match the QFETCH lines in voiceNotes(). An empty transcript or
    // failure means that signal must not be emitted at all.
    void voiceNotes_data()
    {
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("uploads");
        // Surrounding blanks are trimmed: "  comprar pão " is announced as "comprar pão".
        QTest::newRow("heard") << QByteArray("OggS-voice")
                               << QByteArray(R"({"text":"  comprar pão "})") << 200 << "comprar pão"
                               << "" << 1;
        // Three blanks trim to nothing. The backend answered properly, so this counts as a failure
        // to tell, not as an empty transcript.
        QTest::newRow("no words") << QByteArray("OggS-voice") << QByteArray(R"({"text":"   "})")
                                  << 200 << "" << VoiceRecorder::kNoWordsMessage << 1;
        // Kept for another try rather than told (see keptRecordings).
        QTest::newRow("backend fails") << QByteArray("OggS-voice") << QByteArray("{}") << 500 << ""
                                       << "" << 1;
        // With no bytes recorded nothing is uploaded, so the answer and status of this row are
        // never used, and the recorder goes back to idle without a signal.
        QTest::newRow("empty recording") << QByteArray() << QByteArray() << 200 << ""
                                         << "" << 0;
    }
    void voiceNotes()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, transcript);
        QFETCH(QString, failure);
        QFETCH(int, uploads);
        m_speech.on("POST", "/v1/audio/transcriptions", status, answer);

        FakeMicrophone::Script script;
        script.recording = recording;
        VoiceRecorder recorder;
        recorder.setServices(m_window->context().windowServices());
        // The factory hands out a new microphone for each start, all sharing the one script
        // through the captured reference.
        recorder.setMicrophoneFactory([&] { return std::make_unique<FakeMicrophone>(script); });
        QSignalSpy transcripts(&recorder, &VoiceRecorder::transcript);
        QSignalSpy failures(&recorder, &VoiceRecorder::failed);

        recorder.start();
        QCOMPARE(recorder.state(), VoiceRecorder::State::Recording);
        // Without analysis the meter reads silence.
        QCOMPARE(recorder.sampleLevels(4), (QList<qreal>{0, 0, 0, 0}));
        recorder.stop();
        // Has to poll: the fake delivers the recording through the event loop, and the upload
        // follows that.
        QTRY_COMPARE(recorder.state(), VoiceRecorder::State::Idle);
        // The microphone was released before the upload.
        QVERIFY(!script.alive);
        QCOMPARE(transcripts.count(), transcript.isEmpty() ? 0 : 1);
        if (!transcript.isEmpty())
            QCOMPARE(transcripts.first().first().toString(), transcript);
        QCOMPARE(failures.count(), failure.isEmpty() ? 0 : 1);
        if (!failure.isEmpty())
            QCOMPARE(failures.first().first().toString(), failure);
        // Counts this row's uploads only, as init() cleared the backend.
        const auto received = m_speech.received("/v1/audio/transcriptions");
        QCOMPARE(received.size(), uploads);
        if (uploads)
            QVERIFY(received.first().body.contains("OggS-voice"));
    }

    // A recording the service could not transcribe through no fault of its
    // own is kept and offered again; one it refused is told and dropped.
    void keptRecordings()
    {
        m_speech.on("POST", "/v1/audio/transcriptions", 500, "{}");
        FakeMicrophone::Script script;
        VoiceRecorder recorder;
        recorder.setServices(m_window->context().windowServices());
        recorder.setMicrophoneFactory([&] { return std::make_unique<FakeMicrophone>(script); });
        // The offer refers to the recorder, so it is declared after it and destroyed first.
        VoiceOffer offer;
        offer.setRecorder(&recorder);
        QSignalSpy transcripts(&recorder, &VoiceRecorder::transcript);
        QSignalSpy failures(&recorder, &VoiceRecorder::failed);

        recorder.start();
        recorder.stop();
        QTRY_VERIFY(recorder.holdsRecording());
        QCOMPARE(recorder.state(), VoiceRecorder::State::Idle);
        QCOMPARE(recorder.setback(), VoiceRecorder::Setback::Failed);
        // A setback is shown through the offer and not through failed(), so the same trouble is
        // not announced twice.
        QCOMPARE(failures.size(), 0);
        QCOMPARE(offer.state(), VoiceOffer::State::Held);
        QVERIFY(offer.message().startsWith("Não foi possível transcrever a gravação"));
        QCOMPARE(offer.acceptText(), "Tentar de novo");
        QCOMPARE(offer.dismissText(), "Descartar gravação");

        // Sent again as it was, without speaking again.
        m_speech.on("POST", "/v1/audio/transcriptions", 200, R"({"text":"comprar pão"})");
        // The offer hides and the recorder goes straight to transcribing, without passing through
        // recording.
        offer.accept();
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
        QCOMPARE(recorder.state(), VoiceRecorder::State::Transcribing);
        QTRY_COMPARE(transcripts.size(), 1);
        QCOMPARE(transcripts.first().first().toString(), "comprar pão");
        // Still one start, so the second upload can only have come from the kept recording.
        QCOMPARE(script.starts, 1);
        const auto sent = m_speech.received("/v1/audio/transcriptions");
        // The failed upload plus the repeat; setting a new answer does not reset what the backend
        // has received.
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.last().body.contains("OggS-voice"));

        // Discarded: gone, and the next press records anew.
        m_speech.on("POST", "/v1/audio/transcriptions", 500, "{}");
        recorder.start();
        recorder.stop();
        QTRY_VERIFY(recorder.holdsRecording());
        // Dropping the recording takes effect at once, hence plain checks instead of polling.
        offer.dismiss();
        QVERIFY(!recorder.holdsRecording());
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);

        // Refused by the service (not audio): told once, nothing kept.
        script.mimeType = QStringLiteral("text/plain");
        recorder.start();
        recorder.stop();
        // The first failed() of the whole test: the two backend failures above emitted none.
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), VoiceRecorder::kTranscribeFailedMessage);
        QVERIFY(!recorder.holdsRecording());
        QCOMPARE(offer.state(), VoiceOffer::State::Hidden);
    }

    void recorderRefusesWhatItCannotDo()
    {
        m_speech.on("POST", "/v1/audio/transcriptions", 200, R"({"text":"oi"})");
        FakeMicrophone::Script script;
        // Points at the latest microphone but does not own it. It may be used only while the
        // recorder still holds that microphone.
        FakeMicrophone *current = nullptr;
        VoiceRecorder recorder;
        recorder.setServices(m_window->context().windowServices());
        recorder.setMicrophoneFactory([&] {
            auto microphone = std::make_unique<FakeMicrophone>(script);
            current = microphone.get();
            return microphone;
        });
        QSignalSpy failures(&recorder, &VoiceRecorder::failed);
        QSignalSpy transcripts(&recorder, &VoiceRecorder::transcript);

        // Refused: the message, and the recorder stays usable.
        script.refuse = true;
        recorder.start();
        QCOMPARE(recorder.state(), VoiceRecorder::State::Idle);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(), VoiceRecorder::kMicrophoneMessage);
        // A microphone that refuses is released within start() itself, so the check needs no
        // polling.
        QVERIFY(!script.alive);
        script.refuse = false;

        // Cancelled: nothing is uploaded and nothing is said.
        recorder.start();
        recorder.cancel();
        QTRY_COMPARE(recorder.state(), VoiceRecorder::State::Idle);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(transcripts.count(), 0);
        QVERIFY(m_speech.received("/v1/audio/transcriptions").isEmpty());

        // Levels come from the analysis while it runs.
        recorder.start();
        platform::Microphone::Bins bins{};
        // Every bin at its highest value must come out as a full level of 1, just as missing
        // analysis reads as 0.
        bins.fill(255);
        script.bins = bins;
        QCOMPARE(recorder.sampleLevels(4), (QList<qreal>{1, 1, 1, 1}));

        // A recording about to outgrow what the service accepts stops by
        // itself and is transcribed as it stands; start is ignored meanwhile.
        current->grow(VoiceRecorder::kMaxRecordingBytes - 1);
        QCOMPARE(script.stops, 1);
        current->grow(VoiceRecorder::kMaxRecordingBytes);
        QCOMPARE(script.stops, 2);
        QTRY_COMPARE(recorder.state(), VoiceRecorder::State::Transcribing);
        // None of the three may disturb the running transcription: no further microphone is
        // started, and the transcript still arrives after cancel().
        recorder.start();
        recorder.stop();
        recorder.cancel();
        // The refused attempt, the cancelled recording and this one make three.
        QCOMPARE(script.starts, 3);
        QTRY_COMPARE(recorder.state(), VoiceRecorder::State::Idle);
        QCOMPARE(transcripts.count(), 1);
        QCOMPARE(transcripts.first().first().toString(), QStringLiteral("oi"));
    }
};

// The test class is declared in a source file, so the meta-object code generated for its Q_OBJECT
// has to be included after it, by the file's own name.
QTEST_MAIN(TestAssistantPanel)
#include "tst_assistantpanel.moc"
