/*
 * Checks that Qt Multimedia stays unloaded until sound is first needed, and that a finished tone
 * leaves no sink behind. The order matters: a loaded library may stay in the process, so its
 * absence is tested before ensureOpen.
 */
#include "platform/soundoutput.h"
#include "platform/tonesynth.h"

#include <QFile>
#include <QTest>

using namespace orvalo::platform;

namespace {

// Searches the list of files mapped into this process, which Linux provides; if the list cannot be
// opened the answer is false.
bool multimediaLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

} // namespace

// Run with a private sound server (with-sound-server.sh).
class TestSoundOutput : public QObject
{
    Q_OBJECT

private slots:
    void multimediaLoadsOnFirstUseAndPlays()
    {
        SoundOutput output;
        QVERIFY(!output.isAvailable());
        QVERIFY2(!multimediaLoaded(), "Qt Multimedia is loaded before any sound is asked for");

        QVERIFY(output.ensureOpen());
        QVERIFY(multimediaLoaded());
        QVERIFY(output.isAvailable());

        const Tone tone{700, 0.0, 0.15, 0.22};
        QVERIFY(output.play(std::span(&tone, 1)));
        // play returns while the tone is still sounding, so its sink must be active at this point.
        QCOMPARE(output.activeSinks(), 1);
        // The sink goes once the tone has been played out.
        QTRY_COMPARE_WITH_TIMEOUT(output.activeSinks(), 0, 10000);
    }
};

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"
