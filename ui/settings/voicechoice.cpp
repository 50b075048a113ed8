/*
 * Puts a voice model store's state into the sentences and offers the settings show. VoiceChoice
 * keeps nothing but a pointer to the store: its getters read the store afresh, and the store's
 * signals are passed on as changed(), which makes the views ask again. The ordering rules live in
 * the free function offeredModels(), which needs no store.
 */
#include "voicechoice.h"

#include "ui/assistant/voicemodelstore.h"

#include <cmath>

namespace orvalo::ui {

namespace voice {

QString modelLabel(const QString &id)
{
    if (id == QLatin1String("tiny"))
        return QStringLiteral("Leve");
    if (id == QLatin1String("base"))
        return QStringLiteral("Intermediário");
    if (id == QLatin1String("small"))
        return QStringLiteral("Preciso");
    // Any other id lands here, the empty one included, so callers check that a model is installed
    // before naming it.
    return QStringLiteral("Arquivo seu");
}

QStringList offeredModels(const QStringList &ordered, const QString &installed,
                          const QString &defaultId)
{
    const qsizetype at = ordered.indexOf(installed);
    const qsizetype best = ordered.indexOf(defaultId);
    QStringList offers;
    // With tiny, base, small and base as default, this offers base, then tiny. A default missing
    // from the list gives no offers.
    if (at < 0) {
        if (best >= 0)
            offers.append(defaultId);
        if (best > 0)
            offers.append(ordered.at(best - 1));
        return offers;
    }
    if (at > 0)
        offers.append(ordered.at(at - 1));
    // A default further up the list wins over the next step: with tiny installed and small as
    // default, small is offered and base is skipped. With base both installed and default, the
    // offers are tiny and small. The last model has just its faster neighbour.
    if (best > at)
        offers.append(defaultId);
    else if (at + 1 < ordered.size())
        offers.append(ordered.at(at + 1));
    return offers;
}

} // namespace voice

VoiceChoice::VoiceChoice(QObject *parent) : QObject(parent) {}

void VoiceChoice::setModels(VoiceModelStore *models)
{
    if (m_models == models)
        return;
    if (m_models)
        m_models->disconnect(this);
    m_models = models;
    if (m_models) {
        for (auto signal : {&VoiceModelStore::installedChanged, &VoiceModelStore::stateChanged,
                            &VoiceModelStore::progressChanged})
            connect(m_models, signal, this, &VoiceChoice::changed);
    }
    emit modelsChanged();
    emit changed();
}

QString VoiceChoice::installedText() const
{
    if (!m_models || !m_models->hasModel())
        return QStringLiteral("Nenhum modelo de voz instalado.");
    const QString size = voice::sizeText(m_models->installedBytes());
    // An installed id outside the store's list means a file of the user's, which has a size but no
    // label of its own.
    if (!m_models->models().contains(m_models->installedModel()))
        return QStringLiteral("Instalado: um modelo de arquivo seu (%1).").arg(size);
    return QStringLiteral("Instalado: o modelo %1 (%2).")
        .arg(voice::modelLabel(m_models->installedModel()), size);
}

QStringList VoiceChoice::offers() const
{
    if (!m_models)
        return {};
    return voice::offeredModels(m_models->models(), m_models->installedModel(),
                                m_models->defaultModel());
}

// Compares places in the list, against the installed model or, when that is not listed, the
// default. With base installed, tiny reads "Mais rápido: Leve"; with nothing installed, the
// default itself reads "Recomendado".
QString VoiceChoice::offerTitle(const QString &id) const
{
    if (!m_models)
        return {};
    const QStringList ordered = m_models->models();
    const QString installed = m_models->installedModel();
    const qsizetype reference = ordered.contains(installed)
                                    ? ordered.indexOf(installed)
                                    : ordered.indexOf(m_models->defaultModel());
    const qsizetype at = ordered.indexOf(id);
    const QString label = voice::modelLabel(id);
    if (at < reference)
        return QStringLiteral("Mais rápido: %1").arg(label);
    if (at > reference)
        return QStringLiteral("Mais preciso: %1").arg(label);
    return QStringLiteral("Recomendado: %1").arg(label);
}

QString VoiceChoice::offerDetail(const QString &id) const
{
    if (!m_models)
        return {};
    return QStringLiteral("Baixa %1 e ocupa %2 no disco.")
        .arg(voice::sizeText(m_models->downloadBytes(id)),
             voice::sizeText(m_models->modelBytes(id)));
}

bool VoiceChoice::busy() const
{
    return m_models && m_models->state() != VoiceModelStore::State::Idle;
}

QString VoiceChoice::busyText() const
{
    if (!m_models)
        return {};
    const QString label = voice::modelLabel(m_models->busyModel());
    switch (m_models->state()) {
    case VoiceModelStore::State::Idle:
        return {};
    case VoiceModelStore::State::Downloading:
        // Without a known total there is no percentage to give, and progress() answers -1 under
        // the same condition.
        if (m_models->totalBytes() <= 0)
            return QStringLiteral("Baixando o modelo %1…").arg(label);
        // Rounded down, so 0.996 shows 99% and 100% waits until progress reaches 1.
        return QStringLiteral("Baixando o modelo %1: %2% de %3.")
            .arg(label)
            .arg(int(std::floor(m_models->progress() * 100)))
            .arg(voice::sizeText(m_models->totalBytes()));
    case VoiceModelStore::State::Preparing:
        return QStringLiteral("Preparando o modelo %1…").arg(label);
    case VoiceModelStore::State::Installing:
        return QStringLiteral("Verificando o arquivo escolhido…");
    }
    return {};
}

qreal VoiceChoice::progress() const
{
    if (!m_models || m_models->state() != VoiceModelStore::State::Downloading ||
        m_models->totalBytes() <= 0)
        return -1;
    return m_models->progress();
}

} // namespace orvalo::ui
