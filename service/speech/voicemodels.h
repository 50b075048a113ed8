#pragma once

#include "service/speech/speechengine.h"

#include <QList>
#include <QString>

namespace orvalo::speech {

// A model the user can have, as the hub publishes it.
struct VoiceModelKind
{
    // Our name for it: "tiny", "base", "small".
    QString id;
    // Its repository on the hub.
    QString repository;
    // How it is kept once converted.
    TensorType weights;
    // Bytes downloaded (the published weights and their files) and kept.
    qint64 downloadBytes;
    qint64 installedBytes;
};

// The models offered, from the fastest to the most accurate, with their
// sizes as published. The default is chosen on measured merit for Brazilian
// Portuguese (make bench; see service/README.md).
const QList<VoiceModelKind> &voiceModelKinds();
const VoiceModelKind *voiceModelKind(const QString &id);
QString defaultVoiceModel();

// Where the installed model lives in the user's data folder, and its record
// (which model, its size and SHA-256) beside it. The embedded service reads
// the one; the model store writes both.
QString installedModelPath(const QString &dataDirectory);
QString installedModelRecordPath(const QString &dataDirectory);
// Where downloads wait until they are whole.
QString modelDownloadFolder(const QString &dataDirectory);

} // namespace orvalo::speech
