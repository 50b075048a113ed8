#include "service/speech/voicemodels.h"

#include <QDir>

namespace orvalo::speech {

const QList<VoiceModelKind> &voiceModelKinds()
{
    // Sizes: model.safetensors plus the small files; the converted file.
    static const QList<VoiceModelKind> kinds = {
        {QStringLiteral("tiny"), QStringLiteral("openai/whisper-tiny"), TensorType::Q8_0,
         151061672 + 2000000, 44000000},
        {QStringLiteral("base"), QStringLiteral("openai/whisper-base"), TensorType::Q8_0,
         290403936 + 2000000, 82000000},
        {QStringLiteral("small"), QStringLiteral("openai/whisper-small"), TensorType::Q8_0,
         966995080 + 2000000, 264000000},
    };
    return kinds;
}

const VoiceModelKind *voiceModelKind(const QString &id)
{
    for (const VoiceModelKind &kind : voiceModelKinds()) {
        if (kind.id == id)
            return &kind;
    }
    return nullptr;
}

QString defaultVoiceModel()
{
    return QStringLiteral("base");
}

QString installedModelPath(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("voice/model.bin"));
}

QString installedModelRecordPath(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("voice/model.json"));
}

QString modelDownloadFolder(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("voice/downloads"));
}

} // namespace orvalo::speech
