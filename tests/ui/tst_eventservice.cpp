/*
 * Tests how the event service fans one bus listener out to several callbacks, removes it after a
 * delay, and copes with callbacks or registrations that fail. The bus is a single process-wide
 * instance, while each test makes its own service. The tests therefore clean up before returning,
 * or a leftover listener could upset the listener counts of a later test.
 */
#include "ui/bridge/eventservice.h"

#include <QElapsedTimer>
#include <QTest>

using namespace orvalo::ui;
using orvalo::platform::EventBus;

class TestEventService : public QObject
{
    Q_OBJECT

private slots:
    // Two separately made callbacks share one registration on the bus, and a single emit reaches
    // both. The second count needs no waiting, since both are served by the same delivery.
    void twoScreensShareOneBusListener()
    {
        EventService events;
        int first = 0, second = 0;
        auto a = events.listenForActiveTaskChanged(
            EventService::callback([&](const QJsonObject &) { ++first; }));
        auto b = events.listenForActiveTaskChanged(
            EventService::callback([&](const QJsonObject &) { ++second; }));
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 1);
        events.emitActiveTaskChanged();
        QTRY_COMPARE(first, 1);
        QCOMPARE(second, 1);
        events.cleanupAllListeners();
    }

    void sameCallbackTwiceIsHeldOnce()
    {
        EventService events;
        int calls = 0;
        // The wrapped callback is kept in a variable because the service recognises a repeat by
        // that object. The returned handles are ignored here, and the subscription still holds
        // without them.
        auto cb = EventService::callback([&](const QJsonObject &) { ++calls; });
        events.listenForAuthTokenChanged(cb);
        events.listenForAuthTokenChanged(cb);
        events.emitAuthTokenChanged(); // the sender hears itself
        QTRY_COMPARE(calls, 1);
        // Leaves time for a second delivery to arrive; without the pause, a duplicate could come
        // after the check and go unnoticed.
        QTest::qWait(20);
        QCOMPARE(calls, 1);
        events.cleanupAllListeners();
    }

    void payloadsCarryTheirFieldsAndUtcTimestamps()
    {
        EventService events;
        QJsonObject got;
        events.listenForTaskCompleted(
            EventService::callback([&](const QJsonObject &p) { got = p; }));
        // The caller passes only id and title; the status and the completion time are added by the
        // service.
        events.emitTaskCompleted("t-1", "Relatório");
        QTRY_VERIFY(!got.isEmpty());
        QCOMPARE(got.value("taskId").toString(), QStringLiteral("t-1"));
        QCOMPARE(got.value("taskTitle").toString(), QStringLiteral("Relatório"));
        QCOMPARE(got.value("status").toString(), QStringLiteral("Completed"));
        // Requires exactly three digits of milliseconds and a closing Z, so a local time or an
        // offset would fail.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                    .match(got.value("completedAt").toString())
                    .hasMatch());
        events.cleanupAllListeners();
    }

    void resubscribingWithinTheDelayKeepsTheBusListener()
    {
        EventService events;
        auto first =
            events.listenForActiveTaskChanged(EventService::callback([](const QJsonObject &) {}));
        // Removing the last callback only starts the teardown delay, so the entry and its bus
        // listener are still there right afterwards.
        first.unsubscribe();
        first.unsubscribe(); // twice does nothing
        QVERIFY(events.hasEntry(kActiveTaskChanged));
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 1);
        int calls = 0;
        auto second = events.listenForActiveTaskChanged(
            EventService::callback([&](const QJsonObject &) { ++calls; }));
        // Waits three times the delay, long enough for the pending teardown to have run if the new
        // subscription had not called it off.
        QTest::qWait(EventService::kTeardownDelayMs * 3);
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 1);
        events.emitActiveTaskChanged();
        QTRY_COMPARE(calls, 1);

        second.unsubscribe();
        QElapsedTimer waited;
        waited.start();
        QTRY_VERIFY(!events.hasEntry(kActiveTaskChanged));
        // The stopwatch starts just after unsubscribe(), so it can read slightly less than the
        // full delay; the one millisecond allows for that.
        QVERIFY(waited.elapsed() >= EventService::kTeardownDelayMs - 1);
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 0);
        // A later subscribe registers anew.
        auto third =
            events.listenForActiveTaskChanged(EventService::callback([](const QJsonObject &) {}));
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 1);
        // Forced cleaning skips the delay, so the bus count drops to zero at once.
        events.cleanupEventListeners(kActiveTaskChanged);
        QCOMPARE(EventBus::instance().listenerCount(kActiveTaskChanged), 0);
        third.unsubscribe(); // after a force-clean: nothing to do
        QVERIFY(!events.hasEntry(kActiveTaskChanged));
    }

    void aThrowingCallbackDoesNotStopTheOthers()
    {
        EventService events;
        int after = 0;
        // The throwing callback is registered first, so the counter below can only rise if the
        // service catches the exception and carries on.
        events.listenForTaskStatusChanged(
            EventService::callback([](const QJsonObject &) { throw std::runtime_error("boom"); }));
        events.listenForTaskStatusChanged(
            EventService::callback([&](const QJsonObject &) { ++after; }));
        // Has to be set before the emit. The pattern expects both the event's label and the
        // exception's text in the log.
        QTest::ignoreMessage(
            QtCriticalMsg,
            QRegularExpression("EventService: task status changed callback threw:.*boom"));
        events.emitTaskStatusChanged("1", "x", "Completed");
        QTRY_COMPARE(after, 1);
        events.cleanupAllListeners();
    }

    void aFailedRegistrationStaysUntilCleaned()
    {
        EventService events;
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("EventService: Error listening for odd events:"));
        // The bus refuses this name, and the service keeps the failed entry. The second attempt
        // therefore reports the same error, until an explicit cleanup removes the entry.
        auto first =
            events.subscribe("bad name", EventService::callback([](const QJsonObject &) {}), "odd");
        QVERIFY(!first.ok());
        auto second =
            events.subscribe("bad name", EventService::callback([](const QJsonObject &) {}), "odd");
        QCOMPARE(second.error, first.error);
        events.cleanupEventListeners("bad name");
        QVERIFY(!events.hasEntry("bad name"));
    }
};

// No widgets are involved, so a core application is enough; its event loop still runs the timers
// and waits used above.
QTEST_GUILESS_MAIN(TestEventService)
#include "tst_eventservice.moc"
