#pragma once

#include "platform/tonesynth.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace orvalo::platform {
class SoundOutput;
}

namespace orvalo::ui {

// The focus timer's two synthesised cues. Never fails its caller: without
// an audio output every call does nothing.
class AudioService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    // No default: QML would make an instance of its own rather than ask
    // create() for the window's.
    explicit AudioService(QObject *parent);
    static AudioService *create(QQmlEngine *qml, QJSEngine *js);

    Q_INVOKABLE void prime();
    Q_INVOKABLE void playTaskCompleted();
    Q_INVOKABLE void playTimerEnded();

    // The rising E5-G5-C6 chime.
    static std::vector<platform::Tone> taskCompletedTones();
    // The 700/500 Hz pair, three times.
    static std::vector<platform::Tone> timerEndedTones();

private:
    void play(const std::vector<platform::Tone> &tones, const char *operation);

    platform::SoundOutput *m_output;
};

} // namespace orvalo::ui
