/*
 * Checks the platform helpers through their public calls: tone rendering, the event bus, local
 * settings, atomic writes, heap growth and release, environment switches and the link opener.
 * Slots that write settings or data files share one temporary folder and use different names in
 * it. The bus and the environment belong to the whole process, so a passing slot removes its
 * listeners and resets its variables before it ends.
 */
#include "platform/atomicfile.h"
#include "platform/eventbus.h"
#include "platform/localsettings.h"
#include "platform/memoryrelief.h"
#include "platform/speedtricks.h"
#include "platform/tonesynth.h"
#include "platform/urlopener.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace orvalo::platform;

class TestPlatform : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void toneEnvelopeFollowsItsRamps()
    {
        // Frequency, start, length and peak gain. This tone rises from 0.1 s to its peak of 0.2 at
        // 0.108 s, falls to the floor at 0.1 + 0.2 = 0.3 s and is cut at 0.32 s.
        const Tone tone{440, 0.1, 0.2, 0.2};
        QCOMPARE(toneGain(tone, 0.099), 0.0);
        QVERIFY(std::abs(toneGain(tone, 0.1) - kToneFloor) < 1e-9);
        QVERIFY(std::abs(toneGain(tone, 0.108) - 0.2) < 1e-6);
        // Exponential rise: half-way in time is the geometric mean.
        QVERIFY(std::abs(toneGain(tone, 0.104) - std::sqrt(kToneFloor * 0.2)) < 1e-6);
        QVERIFY(std::abs(toneGain(tone, 0.3 - 1e-9) - kToneFloor) < 1e-6);
        // Held at the floor until the oscillator stops 20 ms later.
        QVERIFY(std::abs(toneGain(tone, 0.31) - kToneFloor) < 1e-12);
        QCOMPARE(toneGain(tone, 0.3201), 0.0);
    }

    void renderedToneHasItsPitchAndLength()
    {
        const int rate = 48000;
        const Tone tone{700, 0.0, 0.15, 0.22};
        const std::vector<float> samples = renderTones(std::span(&tone, 1), rate);
        // 0.15 s of tone plus the 20 ms tail make 0.17 * 48000 = 8160 samples, give or take one
        // for rounding.
        QVERIFY(std::abs(int(samples.size()) - 0.17 * rate) <= 1);
        // Count rising zero crossings over the loud part of the tone.
        int crossings = 0;
        // From 10 ms, after the 8 ms rise, to 110 ms, before the end: 0.1 s at 700 Hz gives 70
        // rising crossings. The phase at the window's edges can add or drop one.
        const int from = int(0.01 * rate), to = int(0.11 * rate);
        for (int i = from + 1; i < to; ++i)
            crossings += (samples[i - 1] < 0 && samples[i] >= 0) ? 1 : 0;
        QVERIFY2(std::abs(crossings - 70) <= 1, qPrintable(QString::number(crossings)));
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        // The upper bound allows for float rounding; the lower is looser because no crest of the
        // wave need fall on the instant of full gain.
        QVERIFY(peak <= 0.2201f && peak > 0.21f);
    }

    void overlappingTonesMix()
    {
        const Tone tones[] = {{500, 0.0, 0.1, 0.2}, {500, 0.0, 0.1, 0.2}};
        const auto two = renderTones(tones, 8000);
        // The same tone alone, for reference: tones that start together share the buffer, so the
        // length must not add up.
        const auto one = renderTones(std::span(tones, 1), 8000);
        QCOMPARE(two.size(), one.size());
        QVERIFY(std::abs(two[400] - 2 * one[400]) < 1e-6);
    }

    void busDeliversQueuedToEveryListenerOfTheName()
    {
        EventBus &bus = EventBus::instance();
        QObject windowA, windowB;
        QList<QString> seen;
        const auto a = bus.listen("auth-token-changed", &windowA,
                                  [&](const BusEvent &e) { seen << "a:" + e.name; });
        const auto b = bus.listen("auth-token-changed", &windowB,
                                  [&](const BusEvent &e) { seen << "b:" + e.name; });
        const auto other =
            bus.listen("task-completed", &windowB, [&](const BusEvent &) { seen << "wrong"; });
        // A refused listen tests false, and the tokens are dereferenced further down.
        QVERIFY(a && b && other);
        QVERIFY(bus.emitEvent("auth-token-changed", {{"k", 1}}).isEmpty());
        QVERIFY(seen.isEmpty()); // never inside emit
        // Spins the event loop, which runs the queued deliveries. The order between the two
        // listeners is left open, hence contains() below.
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(seen.contains("a:auth-token-changed") && seen.contains("b:auth-token-changed"));
        // A token works once: the second call finds nothing to remove. The bus outlives this slot,
        // and the listeners hold references to its locals, so they have to go before it returns.
        QVERIFY(bus.unlisten(*a));
        QVERIFY(!bus.unlisten(*a));
        bus.unlisten(*b);
        bus.unlisten(*other);
        QCOMPARE(bus.listenerCount("auth-token-changed"), 0);
    }

    void busRefusesUnusableNames()
    {
        QObject ctx;
        QString error;
        // The two calls report differently: listen gives a false result and fills the error it is
        // handed, while emitEvent returns the error text itself, empty on success.
        QVERIFY(!EventBus::instance().listen(
            "", &ctx, [](const BusEvent &) {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!EventBus::instance().emitEvent("bad name", {}).isEmpty());
    }

    void settingsPersistAndTellTheOtherWindow()
    {
        // The settings folder does not exist yet; the store has to create it.
        const QString file = m_dir.path() + "/settings/local_settings.json";
        {
            LocalSettingsStore store(file);
            // Two views on one store play the two windows. A write through one is readable through
            // the other at once, and the signal goes to the other alone.
            LocalSettings main(store), task(store);
            QSignalSpy mainSpy(&main, &LocalSettings::changedElsewhere);
            QSignalSpy taskSpy(&task, &LocalSettings::changedElsewhere);
            main.setItem("timer_seconds_display", "always");
            QCOMPARE(task.value("timer_seconds_display"), QStringLiteral("always"));
            QCOMPARE(taskSpy.size(), 1);
            QCOMPARE(mainSpy.size(), 0);
            main.setItem("timer_seconds_display", "always"); // unchanged: no event
            QCOMPARE(taskSpy.size(), 1);
            task.setItem("activeTaskData", "{\"id\":\"1\"}");
            task.removeItem("activeTaskData");
            QCOMPARE(mainSpy.size(), 2);
            QVERIFY(!main.item("activeTaskData"));
        }
        // The first store is gone with its block, so these values can come only from the file.
        LocalSettingsStore reopened(file);
        QCOMPARE(reopened.item("timer_seconds_display").value_or(""), QStringLiteral("always"));
        QVERIFY(!reopened.item("activeTaskData"));
    }

    void settingsSurviveAnUnreadableFile()
    {
        const QString file = m_dir.path() + "/broken.json";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
        f.close();
        LocalSettingsStore store(file);
        LocalSettings view(store);
        QCOMPARE(view.value("grid_day_count", "7"), QStringLiteral("7"));
        view.setItem("grid_day_count", "3");
        // The first store is still alive, so the new value must have reached the disk without
        // waiting for its destructor, in place of the broken text.
        QCOMPARE(LocalSettingsStore(file).item("grid_day_count").value_or(""), QStringLiteral("3"));
    }

    void atomicWriteIsPrivateAndReplaces()
    {
        const QString file = m_dir.path() + "/data.json";
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new content, so that a write in place without truncation would leave a
        // tail.
        old.write("old content that is longer");
        old.close();
        // Lets others read the old file, to show that the replacement does not take over its mode.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QCOMPARE(writeFileAtomically(file, "new"), QString());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        QVERIFY(!(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup)));
        QVERIFY(!writeFileAtomically(m_dir.path() + "/missing/dir/x", "y").isEmpty());
    }

    // The heap grows once for start-up, keeps what start-up frees, and gives
    // it back from the first release on.
    void startUpHeapIsHeldUntilTheFirstRelease()
    {
#if defined(__GLIBC__)
        constexpr size_t kMiB = size_t(1) << 20;
        const size_t before = mallinfo2().arena;
        prepareHeapForStartUp();
        QVERIFY2(mallinfo2().arena >= before + 60 * kMiB, "the heap did not grow for start-up");
        std::vector<void *> blocks;
        // 4000 blocks of 4 KiB, about 16 MiB, fit in the grown heap. Freeing them leaves a large
        // free top, which glibc by default would return to the system.
        for (int i = 0; i < 4000; ++i)
            blocks.push_back(malloc(4096));
        for (void *block : blocks)
            free(block);
        QVERIFY2(mallinfo2().arena >= before + 60 * kMiB, "start-up's heap shrank");
        releaseFreeMemory();
        QVERIFY2(mallinfo2().arena < before + 8 * kMiB, "start-up's heap was not given back");
#else
        QSKIP("the allocator's settings are glibc's");
#endif
    }

    // The desktop's opener says whether it found a program for the link: one
    // that finds none is an error the user hears of; one that stays (a browser
    // in the foreground) is not waited for.
    void speedTricksAreOffOnlyWhenNamed_data()
    {
        QTest::addColumn<QByteArray>("off");
        QTest::addColumn<bool>("heap");
        QTest::addColumn<bool>("tiles");
        QTest::newRow("unset") << QByteArray() << true << true;
        QTest::newRow("empty") << QByteArray("") << true << true;
        QTest::newRow("one") << QByteArray("grid-tiles") << true << false;
        QTest::newRow("two") << QByteArray("startup-heap,grid-tiles") << false << false;
        QTest::newRow("all") << QByteArray("all") << false << false;
        // Names must match whole: neither a longer name nor a cut one switches a trick off.
        QTest::newRow("a longer name") << QByteArray("grid-tiles-x,startup-hea") << true << true;
    }
    void speedTricksAreOffOnlyWhenNamed()
    {
        QFETCH(QByteArray, off);
        QFETCH(bool, heap);
        QFETCH(bool, tiles);
        if (off.isNull())
            qunsetenv("ORVALO_SPEED_TRICKS_OFF");
        else
            qputenv("ORVALO_SPEED_TRICKS_OFF", off);
        // The rows change the variable within one process, so it has to be read at each call, not
        // remembered from the first.
        QCOMPARE(speedTrickOn(SpeedTrick::StartUpHeap), heap);
        QCOMPARE(speedTrickOn(SpeedTrick::GridTiles), tiles);
        qunsetenv("ORVALO_SPEED_TRICKS_OFF");
    }

    void openerTellsWhetherSomethingOpenedTheLink_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("opened");
        QTest::newRow("handed to the desktop") << "exit 0" << true;
        QTest::newRow("nothing to open it with") << "exit 3" << false;
        QTest::newRow("a browser in the foreground") << "sleep 30" << true;
    }
    void openerTellsWhetherSomethingOpenedTheLink()
    {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        // Flushes the script, and Linux refuses to run a file still open for writing.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder goes first so that this xdg-open is the one found; the rest of PATH stays
        // because the script needs sleep.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        const QString error = openWithSystem(QUrl("https://orvalo.app/privacidade"));
        // Restored before the comparison, since a failing QCOMPARE leaves the slot at once.
        qputenv("PATH", path);
        QCOMPARE(error.isEmpty(), opened);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
