#pragma once

#include "platform/microphone.h"
#include "ui/state/windowservices.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <qcorotask.h>

namespace orvalo::ui {

namespace voice {
// n loudness values in [0, 1], low to high frequencies, from 128 bins.
QList<double> sampleLevels(const platform::Microphone::Bins &bins, int n);
} // namespace voice

// The loudness history a level meter draws: the newest value at the right.
class LevelHistory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> values READ values NOTIFY valuesChanged)
public:
    static constexpr int kBars = 14;

    explicit LevelHistory(QObject *parent = nullptr);

    QList<qreal> values() const { return m_values; }
    Q_INVOKABLE void reset();
    Q_INVOKABLE void push(qreal level);
    // A bar's height as a share of the row: full in silence, 22 % at full level.
    Q_INVOKABLE static qreal barHeight(qreal level) { return 1.0 - 0.78 * level; }

signals:
    void valuesChanged();

private:
    QList<qreal> m_values;
};

// Records a voice note from the microphone and has it transcribed. One
// recording at a time; the microphone is held only while recording.
class VoiceRecorder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // A recording whose transcription failed through no fault of its own is
    // kept, so that the user can try again instead of speaking again.
    Q_PROPERTY(bool holdsRecording READ holdsRecording NOTIFY heldChanged)
    Q_PROPERTY(Setback setback READ setback NOTIFY heldChanged)
    Q_PROPERTY(QString setbackMessage READ setbackMessage NOTIFY heldChanged)
public:
    enum class State { Idle, Recording, Transcribing };
    Q_ENUM(State)
    // Why a recording is kept: the service has no speech model, its model is
    // damaged, or it failed otherwise (unreachable, too slow, busy).
    enum class Setback { None, NoModel, DamagedModel, Failed };
    Q_ENUM(Setback)

    static inline const QString kMicrophoneMessage =
        QStringLiteral("Não foi possível acessar o microfone. Verifique a permissão.");
    static inline const QString kNoWordsMessage =
        QStringLiteral("Não entendi o áudio. Tente de novo.");
    static inline const QString kTranscribeFailedMessage =
        QStringLiteral("Falha ao transcrever o áudio");
    // The service takes voice notes up to 25 MiB; a recording stops itself
    // with room to spare for the upload's envelope.
    static constexpr qint64 kMaxRecordingBytes = 25 * 1024 * 1024 - 256 * 1024;

    using MicrophoneFactory = std::function<std::unique_ptr<platform::Microphone>()>;

    explicit VoiceRecorder(QObject *parent = nullptr);
    ~VoiceRecorder() override;

    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    State state() const { return m_state; }
    bool holdsRecording() const { return !m_held.isEmpty(); }
    Setback setback() const { return m_setback; }
    QString setbackMessage() const { return m_setbackMessage; }

    // Where microphones come from; tests hand in their own.
    void setMicrophoneFactory(MicrophoneFactory factory) { m_factory = std::move(factory); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE QList<qreal> sampleLevels(int n);
    // Transcribes the kept recording again (only while idle), or drops it.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void discard();

signals:
    void servicesChanged();
    void stateChanged();
    void transcript(const QString &text);
    void failed(const QString &message);
    void heldChanged();

private:
    void setState(State state);
    void finishRecording(const QByteArray &recording, const QString &mimeType);
    QCoro::Task<void> transcribe(QByteArray recording, QString mimeType);
    void hold(const QByteArray &recording, const QString &mimeType, Setback setback,
              const QString &message);

    QPointer<WindowServices> m_services;
    MicrophoneFactory m_factory;
    std::unique_ptr<platform::Microphone> m_microphone;
    State m_state = State::Idle;
    bool m_cancelled = false;
    QByteArray m_held;
    QString m_heldType;
    Setback m_setback = Setback::None;
    QString m_setbackMessage;
};

} // namespace orvalo::ui
