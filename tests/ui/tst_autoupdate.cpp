// useAutoUpdate and its notice: the states and texts the main window shows
// for each turn of an update, against a scripted update facility; the real
// window interfaces show it in the main window only.
#include "shellfixture.h"
#include "ui/root/windowcontext.h"
#include "ui/root/windowruntime.h"
#include "ui/update/autoupdate.h"

#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

// Statically linked QML plugins have to be imported by class name, or the linker may drop them and
// the QML modules would not be found.
Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)
Q_DECLARE_METATYPE(QList<orvalo::platform::UpdateEvent>)

using namespace orvalo;
using namespace orvalo::ui;
using platform::AvailableUpdate;
using platform::UpdateError;
using platform::UpdateEvent;
using State = AutoUpdate::State;
using Kind = UpdateEvent::Kind;

namespace {

// The new version appears in the notice, the current one in the expected log line.
AvailableUpdate newRelease()
{
    AvailableUpdate update;
    update.version = "0.1.19";
    update.currentVersion = "0.1.18";
    return update;
}

// An update facility that answers what the test scripted, and can hold a
// download until released.
class ScriptedUpdates : public QObject, public platform::UpdateFacility
{
    Q_OBJECT
public:
    // An empty optional means that there is no newer version.
    std::optional<AvailableUpdate> offered = newRelease();
    std::exception_ptr checkFails;
    // Handed to the callback in this order; download() builds the usual sequence.
    QList<UpdateEvent> events;
    // Thrown after the last event, so the download itself looks complete before the installation
    // fails.
    std::exception_ptr installFails;
    bool hold = false;
    // With `hold`: how many events go out before the download waits.
    int holdAfter = 0;
    int checks = 0;
    int downloads = 0;
    // Counted once all events are out and before installFails is thrown, so it marks a download
    // that ran to its end, whether or not the installation worked.
    int downloaded = 0;

    // Nothing is awaited here and a QCoro task starts running when called, so the answer is ready
    // when the call returns. That is why tests can look at the state right after constructing
    // AutoUpdate. A scripted failure is stored in the task and surfaces where it is awaited.
    QCoro::Task<std::optional<AvailableUpdate>> check() override
    {
        ++checks;
        if (checkFails)
            std::rethrow_exception(checkFails);
        co_return offered;
    }

    QCoro::Task<> downloadAndInstall(AvailableUpdate,
                                     std::function<void(const UpdateEvent &)> onEvent) override
    {
        ++downloads;
        for (qsizetype i = 0; i < events.size(); ++i) {
            // The index counts from zero, so holdAfter = 2 lets events 0 and 1 out and waits
            // before the third.
            if (hold && i == holdAfter)
                co_await qCoro(this, &ScriptedUpdates::released);
            onEvent(events[i]);
        }
        // Covers a hold placed after the last event: the loop cannot stop there, since its index
        // never reaches events.size(). With three events and holdAfter = 3, everything has been
        // reported but the installation has not returned.
        if (hold && holdAfter >= events.size())
            co_await qCoro(this, &ScriptedUpdates::released);
        ++downloaded;
        if (installFails)
            std::rethrow_exception(installFails);
    }

signals:
    // Resumes a waiting download. Signals are not queued, so emitting this before the download
    // waits has no effect.
    void released();
};

class ScriptedProcess : public platform::ProcessFacility
{
public:
    std::exception_ptr fails;
    int restarts = 0;

    QCoro::Task<> restart() override
    {
        // Counted before the failure is thrown, so a restart that fails still shows up as one
        // attempt.
        ++restarts;
        if (fails)
            std::rethrow_exception(fails);
        // Makes this a coroutine, so that a failure travels inside the task instead of being
        // thrown at the call.
        co_return;
    }
};

// Builds Started, one Progress for each chunk, and Finished. A total of 2,000,000 in chunks of
// 65,536 gives 31 Progress events, 33 events altogether. The chunk must be positive, or the loop
// would not end.
QList<UpdateEvent> download(qint64 total, qint64 chunk, bool announced = true)
{
    // With announced = false the Started event carries no total, which is how an unknown size
    // reaches the notice.
    QList<UpdateEvent> events{{Kind::Started, announced ? std::optional(total) : std::nullopt, 0}};
    // Each event carries the bytes of its own chunk, not a running sum; the last is cut to what
    // remains, here 2,000,000 - 30 × 65,536 = 33,920.
    for (qint64 sent = 0; sent < total; sent += chunk)
        events << UpdateEvent{Kind::Progress, {}, std::min(chunk, total - sent)};
    events << UpdateEvent{Kind::Finished, {}, 0};
    return events;
}

// Depth first, root included. It follows the visual tree through childItems(), so it does not
// depend on which QObject owns an item.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << itemsNamed(child, name);
    return found;
}

// Collects texts parent first and then in child order, so a title comes before its detail in the
// comparisons.
QStringList textsUnder(QQuickItem *root)
{
    QStringList texts;
    // The class is matched by name because QQuickText is not in Qt's public headers. isVisible()
    // also takes hidden ancestors into account, so texts in a hidden part are left out.
    if (root->inherits("QQuickText") && root->isVisible())
        texts << root->property("text").toString();
    for (QQuickItem *child : root->childItems())
        texts << textsUnder(child);
    return texts;
}

} // namespace

class TestAutoUpdate : public QObject
{
    Q_OBJECT

    ScriptedUpdates m_updates;
    ScriptedProcess m_process;

private slots:
    // QTest runs all functions on the same object, so whatever a row scripted or counted has to be
    // put back here. The default is a successful update of known size without a hold.
    void init()
    {
        m_updates.offered = newRelease();
        m_updates.checkFails = nullptr;
        m_updates.installFails = nullptr;
        m_updates.events = download(2000000, 65536);
        m_updates.hold = false;
        m_updates.holdAfter = 0;
        m_updates.checks = m_updates.downloads = m_updates.downloaded = 0;
        m_process.fails = nullptr;
        m_process.restarts = 0;
    }

    void progressIsTheWholePercentReceived_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // 65,536 / 2,000,000 is 3.28 %, shown as 3.
        QTest::newRow("first 65,536-byte chunk of 2,000,000")
            << qint64(65536) << qint64(2000000) << 3;
        // 5 / 200 is exactly 2.5 % and goes up to 3, while 249 / 10,000 in the next row is 2.49 %
        // and goes down to 2.
        QTest::newRow("rounds half up") << qint64(5) << qint64(200) << 3;
        QTest::newRow("rounds down") << qint64(249) << qint64(10000) << 2;
        QTest::newRow("nothing yet") << qint64(0) << qint64(2000000) << 0;
        QTest::newRow("all") << qint64(2000000) << qint64(2000000) << 100;
        // A total of zero stands for an unknown size and gives -1 instead of a division by zero.
        QTest::newRow("size unknown") << qint64(65536) << qint64(0) << -1;
        QTest::newRow("beyond 2 GiB") << qint64(3) << qint64(4) << 75;
    }
    void progressIsTheWholePercentReceived()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(downloadProgress(received, total), percent);
        // Both numbers times 2^31 keep the same ratio, so the percentage must not change. It takes
        // the values far past 32 bits: 2,000,000 becomes about 4.3 × 10^15. A total of zero stays
        // zero.
        QCOMPARE(downloadProgress(received << 31, total << 31), percent);
    }

    void anUpdateRunsToTheRestart()
    {
        QTest::ignoreMessage(QtInfoMsg, "[useAutoUpdate] checking for update…");
        QTest::ignoreMessage(QtInfoMsg, "[useAutoUpdate] update available: 0.1.19 current: 0.1.18");
        // With holdAfter at 0 the download waits before its first event, which leaves time to read
        // the opening texts and connect to the signals.
        m_updates.hold = true;
        AutoUpdate notice(&m_updates, &m_process);
        QCOMPARE(notice.state(), State::Downloading);
        QCOMPARE(notice.title(), QString("Atualizando 0%"));
        QCOMPARE(notice.detail(), QString("Orvalo v0.1.19"));
        QVERIFY(notice.shown());
        QStringList titles;
        QStringList details;
        connect(&notice, &AutoUpdate::titleChanged, this, [&] { titles << notice.title(); });
        connect(&notice, &AutoUpdate::detailChanged, this, [&] { details << notice.detail(); });
        // The remaining events now run through, and the lambdas above record each change of text.
        emit m_updates.released();
        QTRY_COMPARE(notice.state(), State::Ready);
        // 2,000,000 bytes in chunks of 65,536: 3 % after the first.
        QVERIFY(titles.size() > 2);
        // Started leaves the title at 0 %, so it adds no entry and the first change comes from the
        // first chunk.
        QCOMPARE(titles.first(), QString("Atualizando 3%"));
        // The entry before the last is the final percentage; the last one belongs to the switch to
        // Ready.
        QCOMPARE(titles.at(titles.size() - 2), QString("Atualizando 100%"));
        QCOMPARE(titles.last(), QString("Reiniciando…"));
        QCOMPARE(details, QStringList({"Carregando a v0.1.19"}));
        QCOMPARE(notice.state(), State::Ready);
        QCOMPARE(m_process.restarts, 1);
        // Only the error notice can be dismissed.
        notice.dismiss();
        QVERIFY(notice.shown());
    }

    void noNewerVersionShowsNothing()
    {
        m_updates.offered.reset();
        AutoUpdate notice(&m_updates, &m_process);
        // No waiting is needed: the scripted check has already answered inside the constructor.
        QCOMPARE(notice.state(), State::Idle);
        QVERIFY(!notice.shown());
        QCOMPARE(notice.title(), QString());
        QCOMPARE(m_updates.downloads, 0);
        QCOMPARE(m_process.restarts, 0);
    }

    void anUnknownSizePulsesUntilTheEnd()
    {
        m_updates.events = download(500000, 65536, false);
        m_updates.hold = true;
        AutoUpdate notice(&m_updates, &m_process);
        QStringList seen;
        connect(&notice, &AutoUpdate::titleChanged, this, [&] { seen << notice.title(); });
        QList<int> progress;
        connect(&notice, &AutoUpdate::progressChanged, this,
                [&] { progress << notice.progress(); });
        emit m_updates.released();
        QTRY_COMPARE(notice.state(), State::Ready);
        // The title changes once to the form without a number and then stays, as the chunks add
        // nothing that could be shown.
        QCOMPARE(seen, QStringList({"Atualizando…", "Reiniciando…"}));
        // Progress goes to -1 when the size turns out to be unknown and is not reported again, not
        // even at the end.
        QCOMPARE(progress, QList<int>({-1}));
        // Full, half and full again over 1.4 s.
        QCOMPARE(AutoUpdate::pulseOpacity(0), 1.0);
        QCOMPARE(AutoUpdate::pulseOpacity(350), 0.75);
        QCOMPARE(AutoUpdate::pulseOpacity(700), 0.5);
        QCOMPARE(AutoUpdate::pulseOpacity(1400), 1.0);
        // The pulse repeats every 1400 ms: 2100 - 1400 = 700, the low point at half opacity.
        QCOMPARE(AutoUpdate::pulseOpacity(2100), 0.5);
    }

    // Each failure ends in the error notice with the facility's sentence,
    // or the fixed one when it has none (English never reaches the screen).
    void failuresEndInTheErrorNotice_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("restarts");
        // The first argument is the sentence for the screen; "detail" must not appear in the
        // notice, as the expected messages show.
        const auto updateError = [](const char *message) {
            return std::make_exception_ptr(UpdateError(QString::fromUtf8(message), "detail"));
        };
        // By the time a restart fails the update is already installed, so its fallback text tells
        // the user to reopen the app rather than reporting a failed update.
        const QString relaunch =
            "Atualização instalada, mas falha ao reiniciar — feche e abra o app manualmente.";
        QTest::newRow("check, with the facility's sentence")
            << "check" << updateError("O manifesto de atualização não pôde ser lido.")
            << "O manifesto de atualização não pôde ser lido." << 0;
        QTest::newRow("check, without a sentence")
            << "check" << updateError("") << "Falha ao atualizar" << 0;
        QTest::newRow("check, something else thrown")
            << "check" << std::make_exception_ptr(std::runtime_error("boom"))
            << "Falha ao atualizar" << 0;
        QTest::newRow("signature")
            << "install"
            << updateError("A assinatura da atualização não confere; nada foi instalado.")
            << "A assinatura da atualização não confere; nada foi instalado." << 0;
        QTest::newRow("install, without a sentence")
            << "install" << updateError("") << "Falha ao atualizar" << 0;
        // From here on restarts is 1: the restart is attempted only after the installation went
        // through. In the rows above the flow stops earlier.
        QTest::newRow("restart, with the facility's sentence")
            << "restart" << updateError("O Orvalo instalado não pôde ser iniciado.")
            << "O Orvalo instalado não pôde ser iniciado." << 1;
        QTest::newRow("restart, without a sentence")
            << "restart" << updateError("") << relaunch << 1;
        QTest::newRow("restart, something else thrown")
            << "restart" << std::make_exception_ptr(std::logic_error("exec")) << relaunch << 1;
    }
    void failuresEndInTheErrorNotice()
    {
        QFETCH(QString, where);
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        QFETCH(int, restarts);
        if (where == "check")
            m_updates.checkFails = error;
        if (where == "install")
            m_updates.installFails = error;
        if (where == "restart")
            m_process.fails = error;
        // Announced before the notice exists, because without a hold the whole flow, its log line
        // included, runs inside the constructor.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(where == "restart"
                                                    ? "^\\[useAutoUpdate\\] relaunch failed: "
                                                    : "^\\[useAutoUpdate\\] update flow failed: "));
        AutoUpdate notice(&m_updates, &m_process);
        QCOMPARE(notice.state(), State::Error);
        QCOMPARE(notice.title(), QString("Falha na atualização"));
        QCOMPARE(notice.detail(), message);
        QCOMPARE(m_process.restarts, restarts);
        // Attached after the error is already showing, so it counts just the change made by
        // dismiss().
        QSignalSpy shown(&notice, &AutoUpdate::shownChanged);
        notice.dismiss();
        QVERIFY(!notice.shown());
        QCOMPARE(shown.size(), 1);
    }

    // The interface torn down mid-download: the download goes on, no
    // restart follows, nothing is touched.
    void aTornDownInterfaceDoesNotRestart()
    {
        m_updates.hold = true;
        auto notice = std::make_unique<AutoUpdate>(&m_updates, &m_process);
        QCOMPARE(notice->state(), State::Downloading);
        // Destroyed while the download waits, so the remaining events and the end of the download
        // arrive with no notice left to receive them.
        notice.reset();
        emit m_updates.released();
        // Shows that the download really ran to its end, without which the missing restart would
        // prove nothing.
        QTRY_COMPARE(m_updates.downloaded, 1);
        QCOMPARE(m_process.restarts, 0);
    }

    // The real interfaces of both windows: the main window checks and shows
    // the notice in its corner; the task window never checks and never
    // shows it.
    void onlyTheMainWindowShowsTheNotice_data()
    {
        QTest::addColumn<QList<UpdateEvent>>("events");
        QTest::addColumn<int>("holdAfter");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<qreal>("fill");
        // Started and one chunk are out: 3 % of the 176 px bar is 5.28 px.
        QTest::newRow("after the first of 2,000,000 bytes in 65,536-byte chunks")
            << download(2000000, 65536) << 2 << false
            << QStringList({"Atualizando 3%", "Orvalo v0.1.19"}) << 176 * 0.03;
        QTest::newRow("size unknown: a full bar")
            << download(500000, 65536, false) << 2 << false
            << QStringList({"Atualizando…", "Orvalo v0.1.19"}) << 176.0;
        // The three events are Started, one chunk and Finished. Holding after the third keeps the
        // notice at its restart text; a fill of -1 means the bar is hidden.
        QTest::newRow("installed, restarting")
            << download(1000, 1000) << 3 << false
            << QStringList({"Reiniciando…", "Carregando a v0.1.19"}) << -1.0;
        QTest::newRow("failed") << download(1000, 1000) << 3 << true
                                << QStringList({"Falha na atualização",
                                                "A assinatura da atualização não confere; nada foi "
                                                "instalado."})
                                << -1.0;
    }
    void onlyTheMainWindowShowsTheNotice()
    {
        QFETCH(QList<UpdateEvent>, events);
        QFETCH(int, holdAfter);
        QFETCH(bool, fails);
        QFETCH(QStringList, texts);
        QFETCH(qreal, fill);
        m_updates.events = events;
        // The failing row must run through to its error, so it does not wait and its holdAfter
        // goes unused.
        m_updates.hold = !fails;
        m_updates.holdAfter = holdAfter;
        if (fails) {
            // The expected second text doubles as the facility's sentence, so the notice has to
            // show it unchanged.
            m_updates.installFails =
                std::make_exception_ptr(UpdateError(texts.last(), "signature"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("update flow failed"));
        }
        // No restart while the notice is looked at.
        m_process.fails = std::make_exception_ptr(UpdateError({}, "not now"));
        if (!fails)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("relaunch failed"));

        ShellFixture shell;
        // Registered before the interfaces load, because loading the main one starts the check.
        platform::registerUpdateFacilities(&m_updates, &m_process);
        QQuickWindow main;
        main.resize(800, 600);
        QQuickWindow task;
        task.resize(260, 400);
        WindowRuntime mainUi(&main);
        WindowRuntime taskUi(&task);
        QString error;
        // Both interfaces are loaded with the facilities in place, so the single check counted at
        // the end means that the task window made none.
        QVERIFY2(taskUi.load("/task-window", &error), qPrintable(error));
        QVERIFY2(mainUi.load("/calendar", &error), qPrintable(error));
        main.show();
        task.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QTRY_COMPARE(itemsNamed(main.contentItem(), "updateNotice").size(), 1);
        QQuickItem *panel = itemsNamed(main.contentItem(), "updateNotice").first();
        QTRY_COMPARE(textsUnder(panel), texts);
        // 16 px from the bottom and right edges, at most 384 px wide.
        const QRectF box = panel->mapRectToScene(panel->boundingRect());
        // In the 800 × 600 window the right edge must lie at 784 and the bottom edge at 584.
        QCOMPARE(box.right(), 800.0 - 16);
        QCOMPARE(box.bottom(), 600.0 - 16);
        QVERIFY(box.width() <= 384);
        const QList<QQuickItem *> bar = itemsNamed(panel, "updateBar");
        QCOMPARE(bar.size(), 1);
        // The bar stays in the item tree in each state and is only hidden, so it is found even
        // when it has no fill to show.
        QCOMPARE(bar.first()->isVisible(), fill >= 0);
        if (fill >= 0) {
            QCOMPARE(bar.first()->size(), QSizeF(176, 4));
            QCOMPARE(itemsNamed(panel, "updateBarFill").first()->property("filled").toReal(), fill);
        }
        // "Dispensar" only on the error, and it hides the notice.
        const QList<QQuickItem *> dismiss = itemsNamed(panel, "updateDismiss");
        QCOMPARE(dismiss.first()->isVisible(), fails);
        QCOMPARE(dismiss.first()->property("tooltip").toString(), QString("Dispensar"));
        if (fails) {
            // Emits the button's signal directly, so neither the pointer nor the button's position
            // is involved.
            QMetaObject::invokeMethod(dismiss.first(), "clicked");
            // The notice leaves the item tree altogether, so panel and the items found under it
            // are not used past this point.
            QTRY_VERIFY(itemsNamed(main.contentItem(), "updateNotice").isEmpty());
        }

        QCOMPARE(m_updates.checks, 1);
        QVERIFY(itemsNamed(task.contentItem(), "updateNotice").isEmpty());
        if (!fails) {
            // Lets the held download finish before the facilities are taken away. The scripted
            // restart fails but is still counted.
            emit m_updates.released();
            QTRY_COMPARE(m_process.restarts, 1);
        }
        // Takes the scripted facilities out again, so nothing registered here outlasts the row.
        platform::registerUpdateFacilities(nullptr, nullptr);
        mainUi.unload();
        taskUi.unload();
    }
};

QTEST_MAIN(TestAutoUpdate)
#include "tst_autoupdate.moc"
