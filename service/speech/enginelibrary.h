#pragma once

#include "service/speech/speechengine.h"

#include <QString>

namespace orvalo::speech {

// The processor baseline whose engine module this machine runs: "x86-64-v3"
// (AVX2, FMA, F16C), "x86-64-v2" (SSE4.2), "generic" off x86, or empty when the
// processor has none of them. ORVALO_SPEECH_ENGINE names one to use instead
// (the benchmark compares them).
QString engineVariant();

// The engine module for this processor, loaded on first use and kept for the
// rest of the process (the weights are what takes memory, and they go with
// their model). Nothing, with why in `error`, when it cannot be loaded.
SpeechEngine *speechEngine(QString *error = nullptr);

} // namespace orvalo::speech
