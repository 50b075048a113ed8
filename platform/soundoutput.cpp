/*
 * Plays rendered tones through an audio backend obtained from a library that is loaded on first
 * use. play() goes through ensureOpen(), which tries to open the output once and keeps the outcome
 * for later calls.
 */
#include "soundoutput.h"

#include "audiobackend.h"
#include "tonesynth.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSound, "orvalo.sound")

namespace orvalo::platform {
namespace {

// The sound module sits in the "lib" folder beside the program's folder
// ("bin"), as in the build tree and in an installed tree.
CreateAudioBackend loadModule()
{
    // Initialised once, so a failed load is neither repeated nor logged again.
    static const CreateAudioBackend create = [] {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib");
        QLibrary module(QDir(dir).absoluteFilePath(QStringLiteral("orvalo_audio")));
        auto entry =
            reinterpret_cast<CreateAudioBackend>(module.resolve("orvaloCreateAudioBackend"));
        if (!entry)
            qCWarning(lcSound).noquote()
                << "sound is off: cannot load the sound module:" << module.errorString();
        return entry;
    }();
    return create;
}

} // namespace

SoundOutput::SoundOutput(QObject *parent) : QObject(parent) {}

bool SoundOutput::ensureOpen()
{
    if (!m_opened) {
        // Set before the attempt, so a missing module or device is not looked for again by this
        // object.
        m_opened = true;
        if (const CreateAudioBackend create = loadModule()) {
            m_backend = create(this);
            m_available = m_backend->hasOutput();
        }
    }
    return m_available;
}

bool SoundOutput::play(std::span<const Tone> tones)
{
    // m_available can be true only after m_backend was created, so passing this check also means
    // the pointer is set.
    if (!ensureOpen())
        return false;
    return m_backend->play(renderTones(tones, kSampleRate), kSampleRate);
}

int SoundOutput::activeSinks() const
{
    // Asking does not open the output; before the first use the answer is 0.
    return m_backend ? m_backend->activeSinks() : 0;
}

} // namespace orvalo::platform
