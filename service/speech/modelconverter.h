#pragma once

#include "service/speech/speechengine.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace orvalo::speech {

// The mel filter bank the models were trained with (Slaney's mel scale and
// area normalisation, as librosa computes it): `mels` rows of nFft / 2 + 1
// weights, row after row.
QList<float> melFilters(int sampleRate, int nFft, int mels);

// The published form of a model (what the hub serves for openai/whisper-*):
// config.json, model.safetensors, vocab.json and preprocessor_config.json in
// one folder.
struct PublishedModel
{
    QString folder;
};

// How a conversion went.
struct Conversion
{
    bool ok = false;
    bool cancelled = false;
    QString error;
    // Tensors written, by name, for those who check the result.
    int tensors = 0;
};

// Writes the engine's model file for a published model, its large matrices
// stored as `weights` (F16, or quantised through the engine's own encoder:
// Q8_0, Q5_1). `progress` hears the share done (0 to 1) and may return false to
// stop. The output is written to `output` as it goes: callers write to a
// temporary name and move it into place once it is whole.
Conversion convertPublishedModel(const PublishedModel &model, const QString &output,
                                 TensorType weights, SpeechEngine &engine,
                                 const std::function<bool(double)> &progress = {});

// The engine's name of a published tensor ("model.encoder.layers.0.fc1.weight"
// is "encoder.blocks.0.mlp.0.weight"); nothing for a tensor it has no use for.
std::optional<QString> engineTensorName(const QString &published);

} // namespace orvalo::speech
