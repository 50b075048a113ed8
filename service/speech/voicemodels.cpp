#include "service/speech/voicemodels.h"

#include <QDir>

namespace orvalo::speech {

const QList<VoiceModelKind> &voiceModelKinds()
{
    // Sizes: model.safetensors plus the small files; the converted file.
    static const QList<VoiceModelKind> kinds = {
        {QStringLiteral("tiny"), QStringLiteral("openai/whisper-tiny"), TensorType::Q8_0,
         151061672 + 1022523, 43537450},
        {QStringLiteral("base"), QStringLiteral("openai/whisper-base"), TensorType::Q8_0,
         290403936 + 1022523, 81768602},
        {QStringLiteral("small"), QStringLiteral("openai/whisper-small"), TensorType::Q8_0,
         966995080 + 1022507, 264464624},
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

// Measured on 2 cores (make bench, espeak-ng's Brazilian voice): small hears
// 9.5 % of the words of a 30 s note wrong against base's 72 % and tiny's 76 %,
// and still transcribes it within 5 s (4.4 s); base and tiny are offered as the
// faster choices for slower machines.
QString defaultVoiceModel()
{
    return QStringLiteral("small");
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
