/*
 * Drives GoogleCalendarsForm through its public calls and model roles while a FakeService answers
 * its HTTP requests. For each test, init builds the fake service, a signed-in window, a feed whose
 * events are already loaded, and a form joined to both. A test then scripts the answers it needs,
 * opens the form and checks three places: the form's own state, the store that holds the link to
 * Google, and the requests the fake recorded. Answers have to be scripted before the call that
 * triggers them, and later counts rely on init having let its own traffic settle.
 */
#include "fakeservice.h"
#include "syncwait.h"
#include "ui/settings/googlecalendarsform.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/googlecalendarfeed.h"
#include "windowharness.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace orvalo::ui;

namespace {

const QString kUser = QStringLiteral("5b0f7d3c-8a41-4a57-9a55-2f0c4a6f9e01");
// Error bodies in the service's shape, a message plus a code. The tests expect the message word
// for word in the dialog, whereas a failure answered with a bare {} falls back to a sentence
// chosen by the client.
const QByteArray kNotConfigured = "{\"message\":\"A integração com o Google não está disponível "
                                  "neste servidor.\",\"code\":\"GOOGLE_NOT_CONFIGURED\"}";
const QByteArray kReauth = "{\"message\":\"A conexão com o Google Agenda expirou. Conecte sua "
                           "conta novamente.\",\"code\":\"GOOGLE_REAUTH_REQUIRED\"}";

// Leaves out "primary" and "description" unless they are given, so the plain entries also cover a
// service that omits those keys. For example, calendar("a", false) gives only id "a", name "Agenda
// a" and isSelected false.
QJsonObject calendar(const QString &id, bool selected, bool primary = false,
                     const QString &description = {})
{
    QJsonObject entry{{"id", id}, {"name", "Agenda " + id}, {"isSelected", selected}};
    if (primary)
        entry.insert("primary", true);
    if (!description.isEmpty())
        entry.insert("description", description);
    return entry;
}

QByteArray bytes(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// The calendars dialog's rules (the counts, the note, when "Salvar" is on)
// and its fetching, saving, connecting and unlinking against a scripted
// service, through the window's real store and feed.
class TestGoogleCalendars : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // Each member from here to the tester depends on the one before it: the feed uses the window's
    // store, the form is given the feed, and the tester watches the form. init creates them in
    // this order and cleanup undoes it backwards.
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<GoogleCalendarFeed> m_feed;
    std::unique_ptr<GoogleCalendarsForm> m_form;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Counts by path alone, whatever the HTTP method. For "/schedules/google/calendars" the total
    // therefore mixes list fetches and saves: one open followed by one save gives 2.
    int requests(const QString &path) const { return int(m_fake->received(path).size()); }
    // Reads the body of the newest request on the path, so call it only once a save has gone out
    // and before the list is fetched again. A body without "calendarIds" also yields an empty
    // list, so a test about an empty selection has to check separately that the key holds an
    // array.
    QStringList sentIds() const
    {
        QStringList ids;
        const auto sent = m_fake->received("/schedules/google/calendars");
        for (const QJsonValue &id : sent.last().json().value("calendarIds").toArray())
            ids << id.toString();
        return ids;
    }
    // Asks the model through its roles, as a view would, so it checks what the rows report and not
    // just the form's counters. The ids come back in row order.
    QStringList chosenRows() const
    {
        QStringList rows;
        for (int row = 0; row < m_form->rowCount(); ++row) {
            const QModelIndex at = m_form->index(row);
            if (at.data(GoogleCalendarsForm::ChosenRole).toBool())
                rows << at.data(GoogleCalendarsForm::CalendarIdRole).toString();
        }
        return rows;
    }

    // Only sets the answer for later fetches. Calling it again replaces the list the next opening
    // will see, and rows already loaded stay as they are.
    void scriptCalendars(const QJsonArray &calendars)
    {
        m_fake->on("GET", "/schedules/google/calendars", 200, bytes(calendars));
    }
    // Opens the dialog on a linked account with these calendars.
    void openWith(const QJsonArray &calendars)
    {
        scriptCalendars(calendars);
        m_form->open();
        // The fetch is asynchronous, so rows and counts mean nothing until loaded() turns true.
        // Opening must come after the scripting above, as it is what sends the request.
        QTRY_VERIFY(m_form->loaded());
    }

private slots:
    void initTestCase()
    {
        // Quiets routine logging only. Critical messages still get through, which the failure
        // tests need because they register the exact ones they expect.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.*.info=false\n"
                                                        "orvalo.api.warning=false"));
    }

    // The plural follows the total and not the number chosen: 1 of 3 reads "selecionadas" while 0
    // of 1 reads "selecionada". A total of zero takes the plural.
    void countText_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of one") << 1 << 1 << "1 de 1 selecionada";
        QTest::newRow("none of one") << 0 << 1 << "0 de 1 selecionada";
        QTest::newRow("two of three") << 2 << 3 << "2 de 3 selecionadas";
        QTest::newRow("one of three") << 1 << 3 << "1 de 3 selecionadas";
        QTest::newRow("none of none") << 0 << 0 << "0 de 0 selecionadas";
    }

    void countText()
    {
        QFETCH(int, chosen);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(GoogleCalendarsForm::countText(chosen, total), text);
    }

    // Runs before every test function and every data row, so no scripted answer, selection or
    // request count carries over from one to the next.
    void init()
    {
        m_fake = std::make_unique<FakeService>();
        for (const char *path : {"/tasks/schedules", "/schedules", "/categories", "/user/routines"})
            m_fake->on("GET", path, 200, "[]");
        // Tests start from a linked account; those about connecting switch the link off in the
        // store first.
        m_fake->on("GET", "/schedules/google/status", 200, "{\"isConnected\":true}");
        m_fake->on("GET", "/schedules/google", 200,
                   "[{\"id\":\"google-1\",\"title\":\"Dentista\",\"startDate\":"
                   "\"2026-03-02T12:00:00.000Z\",\"endDate\":\"2026-03-02T13:00:00.000Z\"}]");
        m_window = std::make_unique<WindowHarness>(m_fake->baseUrl());
        // Connecting waits for the link by polling, so a short interval keeps that test quick.
        m_window->store().setGooglePollIntervalMs(1);
        m_window->signIn(kUser);
        m_feed = std::make_unique<GoogleCalendarFeed>(m_window->store());
        // Fixed dates keep the test independent of the clock. The scripted event, at 12:00 UTC on
        // 2 March, falls inside 1 to 7 March in any time zone.
        m_feed->setRange(QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                         QDateTime(QDate(2026, 3, 7), QTime(23, 59)));
        // Waits until the first event fetch has both delivered and finished. Otherwise a late
        // request could slip into the counts a test takes before and after a save.
        QTRY_COMPARE(m_window->store().googleEvents().size(), 1);
        QTRY_VERIFY(!m_window->store().isLoadingGoogle());
        m_form = std::make_unique<GoogleCalendarsForm>();
        m_form->setServices(m_window->context().windowServices());
        m_form->setFeed(m_feed.get());
        // Checks the model's rows, indexes and change signals throughout the test, and reports a
        // broken model rule as a failure of the running test.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_form.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Takes down users before what they use: tester, form, feed, window, and last the service the
    // window talks to.
    void cleanup()
    {
        m_tester.reset();
        m_form.reset();
        m_feed.reset();
        m_window.reset();
        m_fake.reset();
    }

    void choosingAndSavingFollowsTheListedSelection()
    {
        QVERIFY(m_form->linked());
        openWith({calendar("ana@x.io", true, true, "Minha agenda"), calendar("feriados", false),
                  calendar("trabalho", true)});
        QCOMPARE(m_form->rowCount(), 3);
        const QModelIndex first = m_form->index(0);
        QVERIFY(first.data(GoogleCalendarsForm::PrimaryRole).toBool());
        QCOMPARE(first.data(GoogleCalendarsForm::DescriptionRole).toString(), "Minha agenda");
        QCOMPARE(chosenRows(), QStringList({"ana@x.io", "trabalho"}));
        QCOMPARE(m_form->countText(), "2 de 3 selecionadas");
        // Nothing differs from what is saved: nothing to save.
        QVERIFY(!m_form->canSave());
        QVERIFY(!m_form->allShownNote());

        // The spy has to exist before the toggle, since it records only signals emitted after its
        // creation.
        QSignalSpy rows(m_form.get(), &QAbstractItemModel::dataChanged);
        m_form->toggle(0);
        QCOMPARE(rows.size(), 1); // only the toggled row
        QCOMPARE(m_form->countText(), "1 de 3 selecionadas");
        QVERIFY(m_form->canSave());
        m_form->toggle(0);
        QVERIFY(!m_form->canSave()); // back to the saved selection

        m_form->selectAll();
        QCOMPARE(m_form->countText(), "3 de 3 selecionadas");
        m_form->toggle(1);
        m_form->toggle(2);
        QCOMPARE(chosenRows(), QStringList({"ana@x.io"}));

        // The save is running: "Salvar" is off and nothing more is sent.
        m_fake->on("PUT", "/schedules/google/calendars", [](const FakeService::Received &) {
            return FakeService::Answer{200, "{}", 200};
        });
        // Taken before the save so that the refetch it sets off can be told apart from the fetch
        // made in init.
        const int eventsBefore = requests("/schedules/google");
        QSignalSpy saved(m_form.get(), &GoogleCalendarsForm::saved);
        // The save starts at the call, not when it is awaited: saving() is already true on the
        // next line. Keeping the task unawaited leaves room to try a second commit meanwhile,
        // which must resolve to false without a request or a saved signal.
        auto saving = m_form->commit();
        QVERIFY(m_form->saving());
        QVERIFY(!m_form->canSave());
        QVERIFY(!syncWait(m_form->commit()));
        QVERIFY(syncWait(std::move(saving)));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(requests("/schedules/google/calendars"), 2); // the list, then one save
        QCOMPARE(sentIds(), QStringList({"ana@x.io"}));
        QVERIFY(!m_form->canSave()); // the list now holds the saved selection
        // The visible range's events come again, though the store held them.
        QTRY_COMPARE(requests("/schedules/google"), eventsBefore + 1);
    }

    void anEmptySelectionShowsEverythingAndIsSentEmpty()
    {
        openWith({calendar("a", true), calendar("b", false)});
        QVERIFY(!m_form->allShownNote());
        m_form->clearSelection();
        QVERIFY(m_form->allShownNote());
        QCOMPARE(m_form->countText(), "0 de 2 selecionadas");
        m_fake->on("PUT", "/schedules/google/calendars", 200, "{}");
        QVERIFY(syncWait(m_form->commit()));
        QCOMPARE(sentIds(), QStringList());
        QVERIFY(m_fake->received("/schedules/google/calendars")
                    .last()
                    .json()
                    .value("calendarIds")
                    .isArray());

        // No calendar saved as chosen reads as none chosen, and says so.
        m_form->close();
        openWith({calendar("a", false)});
        QVERIFY(m_form->allShownNote());
        QCOMPARE(m_form->countText(), "0 de 1 selecionada");
        QVERIFY(!m_form->canSave());
    }

    void failuresAreOneSentenceAndKeepTheState()
    {
        // The list cannot be fetched.
        m_fake->on("GET", "/schedules/google/calendars", 500, "{}");
        // Must be registered before the call that logs. Each registration covers one message, and
        // one that never arrives fails the test, so this also proves that the failure is logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error fetching calendars: "));
        m_form->open();
        QTRY_VERIFY(!m_form->loading());
        QCOMPARE(m_form->error(), "Erro ao buscar agendas. Tente novamente.");
        QVERIFY(!m_form->loaded());
        QVERIFY(!m_form->allShownNote());
        // An ordinary server error leaves the link alone; compare the 403 with a reauthorization
        // code, which ends it.
        QVERIFY(m_form->linked());

        // Opened again, it fetches again and the error goes.
        m_form->close();
        openWith({calendar("a", true), calendar("b", false)});
        QCOMPARE(m_form->error(), QString());

        // The save fails: the choice stays, and can be saved again.
        m_form->toggle(1);
        // The status picks the sentence when the body has no message: 502 says the service is
        // unavailable, while the 500 below gives the sentence about saving.
        m_fake->on("PUT", "/schedules/google/calendars", 502, "{}");
        QSignalSpy saved(m_form.get(), &GoogleCalendarsForm::saved);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error saving calendar selection: "));
        QVERIFY(!syncWait(m_form->commit()));
        QCOMPARE(m_form->error(), "O servidor está indisponível no momento. Tente novamente em "
                                  "instantes.");
        m_fake->on("PUT", "/schedules/google/calendars", 500, "{}");
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error saving calendar selection: "));
        QVERIFY(!syncWait(m_form->commit()));
        QCOMPARE(m_form->error(), "Erro ao salvar seleção. Tente novamente.");
        QCOMPARE(saved.size(), 0);
        QCOMPARE(chosenRows(), QStringList({"a", "b"}));
        QVERIFY(m_form->canSave());
        QVERIFY(!m_form->saving());
    }

    void aLostGrantTurnsTheLinkOff()
    {
        m_fake->on("GET", "/schedules/google/calendars", 403, kReauth);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error fetching calendars: "));
        QSignalSpy linked(m_form.get(), &GoogleCalendarsForm::linkedChanged);
        m_form->open();
        QTRY_VERIFY(!m_form->linked());
        // The link belongs to the store and the form reflects it, so a refused list fetch has to
        // change both.
        QVERIFY(!m_window->store().googleConnected());
        QVERIFY(linked.size() >= 1);
        // The dialog offers to connect again, and says why.
        QCOMPARE(m_form->error(),
                 "A conexão com o Google Agenda expirou. Conecte sua conta novamente.");
        QCOMPARE(m_form->rowCount(), 0);
    }

    void theListComesWhenTheLinkDoes()
    {
        m_window->store().google().setConnected(false);
        QVERIFY(!m_form->linked());
        scriptCalendars({calendar("a", false)});
        m_form->open();
        QCOMPARE(requests("/schedules/google/calendars"), 0);

        // The consent finished in the browser: the poll finds the link.
        m_fake->on("GET", "/schedules/google/connect", 200,
                   "{\"authUrl\":\"https://accounts.example.com/o\"}");
        // One call runs the whole chain: fetch the authUrl, open it in the browser, poll the
        // status that init scripted as connected, then load the list because the dialog is still
        // open.
        m_form->connectGoogle();
        QTRY_VERIFY(m_form->linked());
        QTRY_VERIFY(m_form->loaded());
        QCOMPARE(requests("/schedules/google/calendars"), 1);
        QCOMPARE(m_window->openedUrls(), QStringList({"https://accounts.example.com/o"}));
        QVERIFY(!m_form->connecting());

        // Closed, a link that comes and goes fetches nothing.
        m_form->close();
        m_window->store().google().setConnected(false);
        m_window->store().google().setConnected(true);
        // Proving that no request was sent needs some time for a stray one to arrive; checking at
        // once would pass regardless.
        QTest::qWait(50);
        QCOMPARE(requests("/schedules/google/calendars"), 1);
    }

    void anAnswerAfterClosingChangesNothing()
    {
        m_fake->on("GET", "/schedules/google/calendars", [](const FakeService::Received &) {
            return FakeService::Answer{200, bytes({calendar("a", true)}), 150};
        });
        m_form->open();
        // Loading is raised before open() returns and dropped by close() without waiting for the
        // answer, which is still on its way.
        QVERIFY(m_form->loading());
        m_form->close();
        QVERIFY(!m_form->loading());
        // Lets the late answer come in while the form is closed; its calendar "a" must not become
        // a row.
        QTest::qWait(300);
        QCOMPARE(m_form->rowCount(), 0);
    }

    void connectingWithoutGoogleSaysSoInTheDialog()
    {
        m_window->store().google().setConnected(false);
        m_fake->on("GET", "/schedules/google/connect", 503, kNotConfigured);
        m_form->open();
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error connecting Google Calendar: "));
        m_form->connectGoogle();
        QTRY_VERIFY(!m_form->connecting());
        QCOMPARE(m_form->error(), "A integração com o Google não está disponível neste servidor.");
        QVERIFY(m_window->openedUrls().isEmpty());
    }

    void disconnectingClosesTheDialog()
    {
        openWith({calendar("a", true)});
        QSignalSpy disconnected(m_form.get(), &GoogleCalendarsForm::disconnected);
        m_fake->on("DELETE", "/schedules/google/disconnect", 200, "{}");
        // The outcome is read from the signal and the store, not from the awaited call, because
        // the form emits disconnected on success and on failure alike.
        syncWait(m_form->unlink());
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!m_window->store().googleConnected());
        QVERIFY(!m_form->linked());
        QVERIFY(!m_form->disconnecting());
        QCOMPARE(m_form->rowCount(), 0);

        // An unlinking that fails closes it too; the window's notice says why.
        m_window->store().google().setConnected(true);
        m_fake->on("DELETE", "/schedules/google/disconnect", 500, "{}");
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error disconnecting Google Calendar: "));
        syncWait(m_form->unlink());
        // The spy keeps counting from the first unlinking, so 2 means one signal for each attempt.
        // The link stays on this time, as the service refused to drop it.
        QCOMPARE(disconnected.size(), 2);
        QVERIFY(m_window->store().googleConnected());
        QCOMPARE(m_window->errorNotices().last(), "Não foi possível desconectar o Google Agenda.");
    }
};

// The test class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it for the program to link.
QTEST_MAIN(TestGoogleCalendars)
#include "tst_googlecalendars.moc"
