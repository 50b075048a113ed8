#pragma once

#include "ui/assistant/voicemodelstore.h"
#include "ui/assistant/voicerecorder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// What a composer with a microphone shows in place when speaking needs more
// than the microphone: the speech model's download, offered on the first
// press without one, with its progress and a way to stop it; a failed
// download; or a recording whose transcription failed, kept for another try.
//
// Once a download ends, a recording kept meanwhile is transcribed at once;
// without one the user presses the microphone again: the microphone never
// opens minutes after a press, unasked.
class VoiceOffer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvalo::ui::VoiceRecorder *recorder READ recorder WRITE setRecorder NOTIFY recorderChanged)
    Q_PROPERTY(orvalo::ui::VoiceModelStore *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The sentence the offer says, its two buttons ("" for none) and the
    // download's progress from 0 to 1 (-1 while it cannot be told).
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
    Q_PROPERTY(qreal progress READ progress NOTIFY changed)
public:
    enum class State {
        Hidden,
        // No model yet: the download is offered.
        Offered,
        Downloading,
        // The downloaded files become the engine's model.
        Preparing,
        // The download failed; it can be tried again.
        Failed,
        // A recording's transcription failed otherwise; it can be sent again.
        Held,
    };
    Q_ENUM(State)

    static inline const QString kReadyMessage =
        QStringLiteral("O modelo de voz está pronto. Toque no microfone para falar.");

    explicit VoiceOffer(QObject *parent = nullptr);

    VoiceRecorder *recorder() const { return m_recorder; }
    void setRecorder(VoiceRecorder *recorder);
    VoiceModelStore *models() const { return m_models; }
    void setModels(VoiceModelStore *models);

    State state() const;
    bool shown() const { return state() != State::Hidden; }
    QString message() const;
    QString acceptText() const;
    QString dismissText() const;
    qreal progress() const;

    // The microphone button: records, or offers what recording needs first.
    Q_INVOKABLE void press();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void dismiss();

signals:
    void recorderChanged();
    void modelsChanged();
    void changed();
    // The model is in place and nothing waits for it: a notice says so.
    void ready(const QString &message);

private:
    bool modelMissing() const;
    bool storeBusy() const;
    bool holdsForModel() const;
    QString modelToGet() const;
    void setOpen(bool open);
    void modelInstalled();
    void downloadFailed(const QString &message);
    void recorderHeld();

    QPointer<VoiceRecorder> m_recorder;
    QPointer<VoiceModelStore> m_models;
    bool m_open = false;
    QString m_error;
};

} // namespace orvalo::ui
