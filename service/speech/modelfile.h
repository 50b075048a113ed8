#pragma once

#include "service/speech/speechengine.h"

#include <QString>
#include <optional>

namespace orvalo::speech {

// What a speech model file says of itself, read without loading it.
struct ModelFileInfo
{
    int audioLayers = 0;
    int textLayers = 0;
    int width = 0;
    int mels = 0;
    int vocabulary = 0;
    // The storage of its large matrices.
    TensorType weights = TensorType::F16;
    qint64 bytes = 0;
    int tensors = 0;

    // "tiny", "base", "small", "medium" or "large", by its depth.
    QString size() const;
};

// Walks a model file's whole structure (header, mel filters, vocabulary and
// every tensor's record and extent) so that a damaged or foreign file is told
// apart before the engine, which trusts what it reads, ever sees it. Nothing,
// with why in `error`, when the file is not a whole model.
std::optional<ModelFileInfo> inspectModelFile(const QString &path, QString *error);

} // namespace orvalo::speech
