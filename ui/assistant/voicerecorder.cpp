/*
 * Takes one voice note from the microphone to text. start() makes a microphone, stop() and
 * cancel() both end it, and its finished signal leads to finishRecording(), which drops the audio
 * or hands it to the transcribe() coroutine. That ends in a transcript, a failure message, or a
 * recording kept in memory with the reason, which retry() sends again and discard() drops. The
 * state goes from Idle to Recording to Transcribing and back, and the entry points check it, so
 * calls at the wrong moment do nothing.
 */
#include "voicerecorder.h"

#include "ui/api/apierror.h"
#include "ui/api/conversationservice.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

namespace orvalo::ui {

Q_LOGGING_CATEGORY(lcVoice, "orvalo.voice")

namespace voice {

QList<double> sampleLevels(const platform::Microphone::Bins &bins, int n)
{
    QList<double> levels;
    if (n <= 0)
        return levels;
    const int count = int(bins.size());
    // The upper third of the bins is left out, unless n asks for more. With 128 bins and n = 14,
    // used is 84 and each level averages 6 bins.
    const int used = std::max(n, int(std::floor(count * 0.66)));
    const int width = std::max(1, used / n);
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        // When n exceeds the number of bins, the reads past the end count as 0.
        for (int b = i * width; b < i * width + width; ++b)
            sum += b < count ? bins[b] : 0;
        // The factor 1.7 lifts the average, so a mean of 150 out of 255 already reaches the full
        // 1.0; louder bands are capped there.
        levels.append(std::min(1.0, sum / width / 255.0 * 1.7));
    }
    return levels;
}

} // namespace voice

LevelHistory::LevelHistory(QObject *parent) : QObject(parent), m_values(kBars, 0.0) {}

void LevelHistory::reset()
{
    m_values = QList<qreal>(kBars, 0.0);
    emit valuesChanged();
}

void LevelHistory::push(qreal level)
{
    // One value out and one in keeps the length at kBars; the constructor and reset() fill the
    // list, so there is a first value to remove.
    m_values.removeFirst();
    m_values.append(std::clamp(level, 0.0, 1.0));
    emit valuesChanged();
}

VoiceRecorder::VoiceRecorder(QObject *parent)
    : QObject(parent), m_factory(&platform::createSystemMicrophone)
{}

VoiceRecorder::~VoiceRecorder()
{
    // Whatever was being recorded goes with the surface; the microphone is
    // released with it.
    if (m_microphone)
        m_microphone->disconnect(this);
}

void VoiceRecorder::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit servicesChanged();
}

void VoiceRecorder::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void VoiceRecorder::start()
{
    if (m_state != State::Idle)
        return;
    // A new recording takes the place of one kept from before.
    discard();
    m_cancelled = false;
    m_microphone = m_factory ? m_factory() : nullptr;
    // On failure the state has not left Idle, so the user can simply press again.
    if (!m_microphone || !m_microphone->start()) {
        m_microphone.reset();
        emit failed(kMicrophoneMessage);
        return;
    }
    connect(m_microphone.get(), &platform::Microphone::finished, this,
            &VoiceRecorder::finishRecording);
    connect(m_microphone.get(), &platform::Microphone::recordedBytes, this,
            [this, heard = false](qint64 bytes) mutable {
                if (!heard && bytes > 0) {
                    heard = true;
                    qCInfo(lcVoice) << "Recording: audio is coming in";
                }
                if (bytes >= kMaxRecordingBytes)
                    stop();
            });
    setState(State::Recording);
}

void VoiceRecorder::stop()
{
    if (m_state != State::Recording || !m_microphone)
        return;
    m_cancelled = false;
    // The state stays Recording until the microphone reports finished; finishRecording() makes the
    // change.
    m_microphone->stop();
}

void VoiceRecorder::cancel()
{
    if (m_state != State::Recording || !m_microphone)
        return;
    // Ends the same way as stop(); the flag tells finishRecording() to drop the audio.
    m_cancelled = true;
    m_microphone->stop();
}

QList<qreal> VoiceRecorder::sampleLevels(int n)
{
    platform::Microphone::Bins bins{};
    if (!m_microphone || !m_microphone->frequencyData(bins))
        return QList<qreal>(std::max(0, n), 0.0);
    return voice::sampleLevels(bins, n);
}

void VoiceRecorder::finishRecording(const QByteArray &recording, const QString &mimeType)
{
    // The microphone is released before anything is uploaded.
    if (m_microphone) {
        m_microphone->disconnect(this);
        // This runs inside the microphone's own finished signal, so deleting it here would destroy
        // the sender in mid-call. Deletion waits for the event loop, while m_microphone is empty
        // at once.
        m_microphone.release()->deleteLater();
    }
    if (m_cancelled || recording.isEmpty()) {
        qCInfo(lcVoice) << (m_cancelled ? "Recording cancelled" : "Empty recording dropped");
        setState(State::Idle);
        return;
    }
    qCInfo(lcVoice) << "Recording ended:" << recording.size() << "bytes of" << mimeType;
    setState(State::Transcribing);
    transcribe(recording, mimeType.isEmpty() ? QStringLiteral("audio/webm") : mimeType);
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// and hold() may still need the audio.
QCoro::Task<void> VoiceRecorder::transcribe(QByteArray recording, QString mimeType)
{
    QPointer<VoiceRecorder> self(this);
    if (!m_services) {
        emit failed(kTranscribeFailedMessage);
        setState(State::Idle);
        co_return;
    }
    ConversationService *service = &m_services->tables().conversation;
    auto call = [service, recording, mimeType] { return service->transcribe(recording, mimeType); };
    const auto result = co_await attempt(call);
    // The recorder may have been destroyed during the wait; from here on its members are touched
    // only if it still exists.
    if (!self)
        co_return;
    if (!result) {
        qCInfo(lcVoice) << "Transcription failed:" << failureMessage(result.failure);
        const QString message = errorText(result.failure, kTranscribeFailedMessage);
        using Reason = TranscriptionError::Reason;
        // Stays empty for a failure that is not a TranscriptionError. An empty optional equals
        // none of the reasons below, so such a recording is not kept and just the message goes
        // out.
        std::optional<Reason> reason;
        try {
            std::rethrow_exception(result.failure);
        } catch (const TranscriptionError &error) {
            reason = error.reason();
        } catch (...) {
        }
        if (reason == Reason::NoModel)
            hold(recording, mimeType, Setback::NoModel, message);
        else if (reason == Reason::DamagedModel)
            hold(recording, mimeType, Setback::DamagedModel, message);
        else if (reason == Reason::Unavailable)
            hold(recording, mimeType, Setback::Failed, message);
        else
            emit failed(message);
    } else if (const QString text = result.value->trimmed(); !text.isEmpty()) {
        emit transcript(text);
    } else {
        emit failed(kNoWordsMessage);
    }
    // Comes after the outcome is announced: a retry() called straight from heldChanged would find
    // the state still Transcribing and do nothing.
    setState(State::Idle);
}

void VoiceRecorder::hold(const QByteArray &recording, const QString &mimeType, Setback setback,
                         const QString &message)
{
    m_held = recording;
    m_heldType = mimeType;
    m_setback = setback;
    m_setbackMessage = message;
    // Sent once all four fields are set, so listeners that read the setback see the one belonging
    // to this recording.
    emit heldChanged();
}

void VoiceRecorder::retry()
{
    if (m_state != State::Idle || m_held.isEmpty())
        return;
    // The recording is moved out before sending, so holdsRecording() is false during the new try;
    // if that fails for a kept reason, hold() stores it again.
    const QByteArray recording = std::exchange(m_held, {});
    const QString mimeType = std::exchange(m_heldType, {});
    m_setback = Setback::None;
    m_setbackMessage.clear();
    emit heldChanged();
    qCInfo(lcVoice) << "Transcribing a kept recording again";
    setState(State::Transcribing);
    transcribe(recording, mimeType);
}

void VoiceRecorder::discard()
{
    // start() calls this for each new recording, so with nothing held it returns without a signal.
    if (m_held.isEmpty())
        return;
    m_held.clear();
    m_heldType.clear();
    m_setback = Setback::None;
    m_setbackMessage.clear();
    emit heldChanged();
}

} // namespace orvalo::ui
