/*
 * Queues voice notes and turns them into text on worker threads that share one speech model. A job
 * goes from transcribe() through the queue to run(), which calls work() without the queue's lock;
 * work() decodes the audio, asks model() for the model and returns the text or an error for the
 * job's callback. One mutex guards the queue and its counters, the other the model; where both are
 * held, the queue's is taken first. An idle worker lets the model go.
 */
#include "service/assistant/localtranscriber.h"

#include "service/speech/enginelibrary.h"
#include "service/speech/modelfile.h"
#include "service/speech/speechengine.h"
#include "service/speech/voicenote.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>

namespace orvalo::service::assistant {
namespace {

DomainError refusal(const speech::DecodeError &error, double maxSeconds)
{
    using Kind = speech::DecodeError::Kind;
    switch (error.kind()) {
    case Kind::Empty:
        return wire::error(wire::Reply::AudioEmpty);
    case Kind::NotOpus:
        return wire::error(wire::Reply::AudioNotOpus);
    case Kind::Truncated:
        return wire::error(wire::Reply::AudioTruncated);
    case Kind::Corrupt:
        return wire::error(wire::Reply::AudioCorrupt);
    case Kind::TooLong:
        // The limit is told in whole minutes, rounded down: 600 seconds reads as "10", 90 would
        // read as "1".
        return wire::error(wire::Reply::AudioTooLong, QString::number(int(maxSeconds / 60)));
    }
    return wire::error(wire::Reply::AudioUnreadable);
}

// Identifies the file's present content without reading it. A file moved over the old one has
// another inode, so it shows even with the same size and time. Empty when stat fails, which
// model() takes as a missing model.
QString fileStamp(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QStringLiteral("%1:%2:%3:%4")
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
}

// The cores this process may run on. A CPU set (taskset, a container's
// cpuset) leaves fewer than the machine has, and the engine's threads wait
// for one another at every step: a thread without a core of its own holds
// all the others up, so a note took many times as long.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency() may answer 0 when it does not know, hence the floor of one.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

LocalTranscriber::Settings LocalTranscriber::forMachine(const QString &modelPath)
{
    Settings settings;
    settings.modelPath = modelPath;
    const int cores = usableCores();
    // Two notes at once only where each still gets four cores; the engine
    // gains little beyond eight threads.
    settings.notesAtOnce = cores >= 8 ? 2 : 1;
    // Six cores give one note six threads, eight give two notes four each, and 32 still give two
    // notes eight each.
    settings.threadsPerNote = std::clamp(cores / settings.notesAtOnce, 1, 8);
    return settings;
}

LocalTranscriber::LocalTranscriber(Settings settings) : m_settings(std::move(settings)) {}

LocalTranscriber::~LocalTranscriber()
{
    std::deque<Job> waiting;
    {
        // The waiting jobs are taken out under the lock and answered only after the join, so no
        // callback runs while the lock is held. Notes already at work see m_stopping through their
        // cancel check, and the join lasts until they return.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        waiting.swap(m_jobs);
    }
    m_ready.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    // Whoever still waits hears of it rather than never.
    for (const Job &job : waiting)
        job.done({QString(), wire::error(wire::Reply::TranscriptionStopping)});
}

void LocalTranscriber::transcribe(const QByteArray &audio, const QString &, const QString &,
                                  TranscriptReady done, Abandoned abandoned)
{
    std::lock_guard lock(m_mutex);
    // Counts only the notes still waiting, not those at work. A refused note throws before it is
    // stored, so its callback is never called.
    if (int(m_jobs.size()) >= m_settings.queueLength)
        throw wire::error(wire::Reply::TranscriptionBusy);
    m_jobs.push_back({audio, std::move(done), std::move(abandoned)});
    // The lane's threads are made when the first note comes.
    if (m_threads.empty()) {
        // The new threads block on the mutex held here until the note is queued. As run() looks at
        // the queue before it waits, a notification sent too early for them loses nothing.
        for (int i = 0; i < std::max(1, m_settings.notesAtOnce); ++i)
            m_threads.emplace_back([this] { run(); });
    }
    m_ready.notify_one();
}

bool LocalTranscriber::holdsModel() const
{
    std::lock_guard lock(m_modelMutex);
    return m_model != nullptr;
}

int LocalTranscriber::mostAtOnce() const
{
    std::lock_guard lock(m_mutex);
    return m_mostAtOnce;
}

void LocalTranscriber::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        if (m_jobs.empty()) {
            // The busy count has to be asked first: model() keeps its lock for a whole load, and
            // waiting for that lock here would also block everyone who needs the queue.
            const bool idle = m_busy == 0 && holdsModel();
            if (!idle) {
                m_ready.wait(lock);
                continue;
            }
            const auto releaseAt = m_lastUse + m_settings.releaseAfter;
            // The lock was free during the wait, so everything is checked again. With a release
            // time of five minutes and a last use at 10:00 the deadline is 10:05; a note that ends
            // at 10:04 sends the loop round again with 10:09.
            if (m_ready.wait_until(lock, releaseAt) == std::cv_status::timeout && m_jobs.empty() &&
                m_busy == 0 && std::chrono::steady_clock::now() >= releaseAt)
                releaseIdleModel();
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_busy;
        m_mostAtOnce = std::max(m_mostAtOnce, m_busy);
        // Neither the work nor the callback holds the lock, so notes can be queued meanwhile, even
        // from the callback. The note counts as busy until both are over, which keeps the model
        // from being released under it.
        lock.unlock();
        const Transcript transcript = work(job);
        job.done(transcript);
        lock.lock();
        --m_busy;
        m_lastUse = std::chrono::steady_clock::now();
        // Whoever waits to release the model counts from now.
        m_ready.notify_all();
    }
}

void LocalTranscriber::releaseIdleModel()
{
    // Called with the queue's lock held and no note at work, so no worker has a share of the model
    // and the reset frees it. Two idle threads may reach the same deadline; the second finds no
    // model and logs nothing.
    std::lock_guard lock(m_modelMutex);
    if (m_model)
        qCInfo(lcService)
            << "speech model released after"
            << std::chrono::duration_cast<std::chrono::seconds>(m_settings.releaseAfter).count()
            << "s without voice notes";
    m_model.reset();
    m_modelStamp.clear();
    // What the engine's threads freed stays in the allocator's arenas until asked
    // for: give it back, so that the process is as small as before the first note.
    malloc_trim(0);
}

// Gives the model, or null with the error set. The lock is kept through the load, so two first
// notes at once read the file once and the second waits.
std::shared_ptr<speech::SpeechModel> LocalTranscriber::model(std::optional<DomainError> *error)
{
    std::lock_guard lock(m_modelMutex);
    // Taken before the load: should the file change while it is read, the next note sees another
    // stamp and loads again.
    const QString stamp = fileStamp(m_settings.modelPath);
    if (m_model && stamp == m_modelStamp)
        return m_model;
    // The old model goes before the new one is read. A note still working with it keeps its own
    // share until done. After a failure below nothing is held, so the next note tries afresh.
    m_model.reset();
    if (stamp.isEmpty()) {
        *error = wire::error(wire::Reply::VoiceModelMissing);
        return nullptr;
    }
    QString why;
    if (!speech::inspectModelFile(m_settings.modelPath, &why)) {
        qCWarning(lcService).noquote() << "speech model refused:" << why;
        *error = wire::error(wire::Reply::VoiceModelDamaged);
        return nullptr;
    }
    speech::SpeechEngine *engine = speech::speechEngine(&why);
    if (!engine) {
        qCWarning(lcService).noquote() << why;
        *error = wire::error(wire::Reply::VoiceUnsupportedHere);
        return nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    std::string failure;
    std::unique_ptr<speech::SpeechModel> loaded =
        engine->load(m_settings.modelPath.toStdString(), &failure);
    if (!loaded) {
        qCWarning(lcService).noquote() << "speech model not loaded:" << failure.c_str();
        *error = wire::error(wire::Reply::VoiceModelDamaged);
        return nullptr;
    }
    qCInfo(lcService) << "speech model loaded in" << timer.elapsed() << "ms";
    m_model = std::move(loaded);
    m_modelStamp = stamp;
    return m_model;
}

Transcript LocalTranscriber::work(const Job &job)
{
    // A job without an abandoned flag stops only when the transcriber does.
    const auto cancelled = [this, abandoned = job.abandoned] {
        return m_stopping.load() || (abandoned && abandoned->load());
    };
    const auto gone = [] {
        return Transcript{QString(), wire::error(wire::Reply::TranscriptionInterrupted)};
    };
    if (cancelled())
        return gone();
    std::vector<float> samples;
    try {
        // Decoding comes before the model, so a note that is refused never causes a load.
        samples = speech::decodeVoiceNote(job.audio, m_settings.maxSeconds);
    } catch (const speech::DecodeError &error) {
        qCDebug(lcService) << "voice note refused:" << error.what();
        return {QString(), refusal(error, m_settings.maxSeconds)};
    } catch (const std::exception &error) {
        qCWarning(lcService) << "voice note not decoded:" << error.what();
        return {QString(), wire::error(wire::Reply::TranscriptionFailed)};
    }
    std::optional<DomainError> problem;
    const std::shared_ptr<speech::SpeechModel> model = this->model(&problem);
    if (!model)
        return {QString(), problem};
    speech::SpeechModel::Request request;
    // The request only points into the samples, which must outlive the transcribe call.
    request.samples = samples.data();
    request.count = samples.size();
    request.language = "pt";
    request.threads = std::max(1, m_settings.threadsPerNote);
    request.cancelled = cancelled;
    std::string text;
    std::string failure;
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcService) << "transcribing a voice note of"
                       << double(samples.size()) / speech::kSampleRate << "s";
    switch (model->transcribe(request, &text, &failure)) {
    case speech::SpeechModel::Outcome::Done:
        qCDebug(lcService) << "voice note of" << double(samples.size()) / speech::kSampleRate
                           << "s transcribed in" << timer.elapsed() << "ms";
        return {QString::fromStdString(text).trimmed(), std::nullopt};
    case speech::SpeechModel::Outcome::Cancelled:
        qCDebug(lcService) << "voice note abandoned after" << timer.elapsed() << "ms";
        return gone();
    case speech::SpeechModel::Outcome::Failed:
        break;
    }
    qCWarning(lcService) << "speech engine failed:" << failure.c_str();
    return {QString(), wire::error(wire::Reply::TranscriptionFailed)};
}

} // namespace orvalo::service::assistant
