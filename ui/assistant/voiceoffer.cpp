/*
 * Decides what stands beside the microphone button when speaking needs more than the microphone.
 * Little is stored here: an open flag and the last download error. state() works out the rest on
 * each call from the model store and the recorder, and the texts, buttons and progress follow from
 * it. Signals of both objects are passed on as changed(), so that bindings read again. A press
 * opens the offer or starts recording, accept() and dismiss() act on the current state, and a
 * finished download either sends the kept recording again or announces that the model is ready.
 */
#include "voiceoffer.h"

#include "voicemodelstore.h"
#include "voicerecorder.h"

#include <cmath>

namespace orvalo::ui {
namespace {
const QString kHeldMessage = QStringLiteral(
    "Não foi possível transcrever a gravação agora; ela ficou guardada para você tentar de novo.");
}

VoiceOffer::VoiceOffer(QObject *parent) : QObject(parent) {}

void VoiceOffer::setRecorder(VoiceRecorder *recorder)
{
    if (m_recorder == recorder)
        return;
    // The old recorder may live on, so its signals are cut before the pointer changes; otherwise
    // its held recordings would still open this offer.
    if (m_recorder)
        m_recorder->disconnect(this);
    m_recorder = recorder;
    if (m_recorder) {
        connect(m_recorder, &VoiceRecorder::heldChanged, this, &VoiceOffer::recorderHeld);
        connect(m_recorder, &VoiceRecorder::stateChanged, this, &VoiceOffer::changed);
    }
    emit recorderChanged();
    emit changed();
}

void VoiceOffer::setModels(VoiceModelStore *models)
{
    if (m_models == models)
        return;
    if (m_models)
        m_models->disconnect(this);
    m_models = models;
    if (m_models) {
        connect(m_models, &VoiceModelStore::stateChanged, this, &VoiceOffer::changed);
        connect(m_models, &VoiceModelStore::progressChanged, this, &VoiceOffer::changed);
        connect(m_models, &VoiceModelStore::installedChanged, this, &VoiceOffer::changed);
        connect(m_models, &VoiceModelStore::installed, this, &VoiceOffer::modelInstalled);
        connect(m_models, &VoiceModelStore::failed, this, &VoiceOffer::downloadFailed);
    }
    emit modelsChanged();
    emit changed();
}

bool VoiceOffer::modelMissing() const
{
    return m_models && m_models->needed() && !m_models->hasModel();
}

bool VoiceOffer::storeBusy() const
{
    // Downloading, preparing and installing all count as busy, so a press then shows the progress
    // even when a model is already installed.
    return m_models && m_models->state() != VoiceModelStore::State::Idle;
}

// Only a model of this machine can be fetched: a remote service's is not ours.
bool VoiceOffer::holdsForModel() const
{
    // False as well when the store is not needed: a recording refused for lack of a model then
    // shows as Held, to be sent again, instead of offering a download that would not help.
    if (!m_recorder || !m_recorder->holdsRecording() || !m_models || !m_models->needed())
        return false;
    const VoiceRecorder::Setback setback = m_recorder->setback();
    return setback == VoiceRecorder::Setback::NoModel ||
           setback == VoiceRecorder::Setback::DamagedModel;
}

QString VoiceOffer::modelToGet() const
{
    if (!m_models)
        return {};
    // A damaged model is fetched again as it was.
    if (holdsForModel() && m_recorder->setback() == VoiceRecorder::Setback::DamagedModel &&
        m_models->models().contains(m_models->installedModel()))
        return m_models->installedModel();
    return m_models->defaultModel();
}

VoiceOffer::State VoiceOffer::state() const
{
    // The open flag comes first: a download started elsewhere does not make a closed offer appear.
    if (!m_open)
        return State::Hidden;
    // Work under way in the store outranks an old error and a held recording. With an idle store
    // the error comes next, then a recording held for other reasons than the model; what is left
    // is the offer to download.
    if (m_models) {
        switch (m_models->state()) {
        case VoiceModelStore::State::Downloading:
            return State::Downloading;
        case VoiceModelStore::State::Preparing:
        case VoiceModelStore::State::Installing:
            return State::Preparing;
        case VoiceModelStore::State::Idle:
            break;
        }
    }
    if (!m_error.isEmpty())
        return State::Failed;
    if (m_recorder && m_recorder->holdsRecording() && !holdsForModel())
        return State::Held;
    return State::Offered;
}

QString VoiceOffer::message() const
{
    const QString size =
        m_models ? voice::sizeText(m_models->downloadBytes(modelToGet())) : QString();
    switch (state()) {
    case State::Hidden:
        return {};
    case State::Offered:
        if (holdsForModel() && m_recorder->setback() == VoiceRecorder::Setback::DamagedModel)
            return QStringLiteral("O modelo de voz está danificado: baixe-o de novo (%1) e sua "
                                  "gravação será transcrita.")
                .arg(size);
        if (holdsForModel())
            return QStringLiteral("Sua gravação está guardada: baixe o modelo de voz (%1) para a "
                                  "Mavi entendê-la.")
                .arg(size);
        return QStringLiteral("Para entender sua voz, a Mavi precisa de um modelo de voz de %1, "
                              "baixado uma vez só.")
            .arg(size);
    case State::Downloading: {
        const qreal shown = progress();
        if (shown < 0)
            return QStringLiteral("Baixando o modelo de voz…");
        // Rounded down, so 100% does not show before all bytes are in: 999 of 1000 received gives
        // 0.999 and reads 99%.
        return QStringLiteral("Baixando o modelo de voz: %1% de %2.")
            .arg(int(std::floor(shown * 100)))
            .arg(voice::sizeText(m_models->totalBytes()));
    }
    case State::Preparing:
        return QStringLiteral("Preparando o modelo de voz…");
    case State::Failed:
        return m_error;
    case State::Held:
        return kHeldMessage;
    }
    return {};
}

QString VoiceOffer::acceptText() const
{
    switch (state()) {
    case State::Offered:
        return QStringLiteral("Baixar");
    case State::Failed:
    case State::Held:
        return QStringLiteral("Tentar de novo");
    default:
        return {};
    }
}

QString VoiceOffer::dismissText() const
{
    switch (state()) {
    case State::Hidden:
        return {};
    case State::Downloading:
    case State::Preparing:
        return QStringLiteral("Cancelar");
    default:
        // Dismissing drops a held recording, so the button says so instead of just "not now".
        return m_recorder && m_recorder->holdsRecording() ? QStringLiteral("Descartar gravação")
                                                          : QStringLiteral("Agora não");
    }
}

qreal VoiceOffer::progress() const
{
    if (state() == State::Preparing)
        return -1;
    if (state() != State::Downloading)
        return 0;
    // m_models needs no check here, since state() gives Downloading only with a store set. While
    // the total is still 0 the result is -1, and message() leaves out the numbers.
    return m_models->totalBytes() > 0 ? m_models->progress() : -1;
}

void VoiceOffer::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit changed();
}

void VoiceOffer::press()
{
    if (!m_recorder || m_recorder->state() != VoiceRecorder::State::Idle)
        return;
    if (m_recorder->holdsRecording() || storeBusy() || modelMissing()) {
        m_error.clear();
        setOpen(true);
        // setOpen() stays silent when the offer was open already, yet the cleared error may have
        // changed what it shows.
        emit changed();
        return;
    }
    m_recorder->start();
}

void VoiceOffer::accept()
{
    switch (state()) {
    case State::Offered:
    case State::Failed:
        // Cleared quietly: the store's own change of state tells the rest.
        m_error.clear();
        if (m_models)
            m_models->download(modelToGet());
        emit changed();
        break;
    case State::Held:
        // Closed before the retry, so that a new failure, arriving through recorderHeld(), opens
        // the offer again.
        setOpen(false);
        m_recorder->retry();
        break;
    default:
        break;
    }
}

void VoiceOffer::dismiss()
{
    switch (state()) {
    case State::Hidden:
        break;
    case State::Downloading:
    case State::Preparing:
        // What arrived is kept: the next download goes on from there. A
        // recording waiting for the model goes back to the offer.
        m_models->cancel();
        // With a recording still held the offer stays open, and state() falls back to what that
        // recording needs once the store is idle.
        if (!m_recorder || !m_recorder->holdsRecording())
            setOpen(false);
        break;
    default:
        if (m_recorder)
            m_recorder->discard();
        m_error.clear();
        setOpen(false);
        break;
    }
}

void VoiceOffer::modelInstalled()
{
    if (!m_open)
        return;
    m_error.clear();
    // A recording that waited for this model is sent at once. One held for another reason matches
    // neither branch: the offer stays open and shows it as Held. With nothing held, the offer
    // closes and the user is told to press again.
    if (holdsForModel()) {
        setOpen(false);
        m_recorder->retry();
    } else if (!m_recorder || !m_recorder->holdsRecording()) {
        setOpen(false);
        emit ready(kReadyMessage);
    }
    emit changed();
}

void VoiceOffer::downloadFailed(const QString &message)
{
    // A failure while the offer is closed is not remembered, so a later opening does not begin
    // with an old error.
    if (!m_open || message.isEmpty())
        return;
    m_error = message;
    emit changed();
}

void VoiceOffer::recorderHeld()
{
    // heldChanged also fires when a recording is dropped or taken for a retry; those cases must
    // not open the offer.
    if (m_recorder && m_recorder->holdsRecording()) {
        m_error.clear();
        setOpen(true);
    }
    emit changed();
}

} // namespace orvalo::ui
