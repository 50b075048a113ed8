/*
 * Chooses the speech engine module that suits the processor and loads it at most once per process.
 * The variant's name completes the library's file name, and the factory found in that library
 * supplies the engine. The outcome is kept for all callers, so a failed first attempt is not
 * repeated.
 */
#include "service/speech/enginelibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <mutex>

namespace orvalo::speech {

QString engineVariant()
{
    const QString chosen = qEnvironmentVariable("ORVALO_SPEECH_ENGINE");
    // Taken as given; a name without a module shows up later as a load error.
    if (!chosen.isEmpty())
        return chosen;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
        __builtin_cpu_supports("f16c") && __builtin_cpu_supports("bmi2"))
        return QStringLiteral("x86-64-v3");
    if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt"))
        return QStringLiteral("x86-64-v2");
    return {};
#else
    return QStringLiteral("generic");
#endif
}

SpeechEngine *speechEngine(QString *error)
{
    static std::once_flag once;
    static SpeechEngine *engine = nullptr;
    static QString failure;
    std::call_once(once, [] {
        const QString variant = engineVariant();
        if (variant.isEmpty()) {
            failure = QStringLiteral("this processor lacks SSE4.2, which the speech engine needs");
            return;
        }
        // Beside the program's folder ("bin"), in "lib", as in the build tree and
        // in an installed tree.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib");
        // QLibrary adds the platform's prefix and suffix, and its destructor does not unload, so
        // the engine outlives this local object.
        QLibrary module(
            QDir(dir).absoluteFilePath(QStringLiteral("orvalo_speech_engine_") + variant));
        auto create =
            reinterpret_cast<CreateSpeechEngine>(module.resolve("orvaloCreateSpeechEngine"));
        if (!create) {
            failure = QStringLiteral("cannot load the speech engine: ") + module.errorString();
            return;
        }
        engine = create();
    });
    if (!engine && error)
        *error = failure;
    return engine;
}

} // namespace orvalo::speech
