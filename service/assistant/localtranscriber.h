#pragma once

#include "service/assistant/transcriber.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvalo::speech {
class SpeechModel;
}

namespace orvalo::service::assistant {

// Voice notes transcribed on this machine by the speech engine, on a lane of
// its own: a few threads, each running one note at a time with several engine
// threads, and a short queue in front. The model is read on the first note and
// let go after some minutes without one, so that a process whose user never
// speaks never holds it. A note whose client has gone away stops where it is.
class LocalTranscriber : public Transcriber
{
public:
    struct Settings
    {
        // The engine's model file; it may come, go or be replaced while serving.
        QString modelPath;
        // Notes transcribed at once, and engine threads for each.
        int notesAtOnce = 1;
        int threadsPerNote = 2;
        // Notes waiting beyond those; more are answered "busy".
        int queueLength = 8;
        std::chrono::milliseconds releaseAfter = std::chrono::minutes(5);
        double maxSeconds = 600;
    };
    // For a model file, sized for this machine: the engine's threads share the
    // processor, so more notes at once would only make each slower.
    static Settings forMachine(const QString &modelPath);

    explicit LocalTranscriber(Settings settings);
    ~LocalTranscriber() override;

    void transcribe(const QByteArray &audio, const QString &mimeType, const QString &fileName,
                    TranscriptReady done, Abandoned abandoned) override;

    // Whether the model is in memory now.
    bool holdsModel() const;
    // The most notes that were ever worked on at once.
    int mostAtOnce() const;

private:
    struct Job
    {
        QByteArray audio;
        TranscriptReady done;
        Abandoned abandoned;
    };
    void run();
    Transcript work(const Job &job);
    std::shared_ptr<speech::SpeechModel> model(std::optional<DomainError> *error);
    void releaseIdleModel();

    const Settings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopping = false;
    int m_busy = 0;
    int m_mostAtOnce = 0;
    std::chrono::steady_clock::time_point m_lastUse;

    mutable std::mutex m_modelMutex;
    std::shared_ptr<speech::SpeechModel> m_model;
    // Which file the model was read from (size, time, inode), to notice a new one.
    QString m_modelStamp;
};

} // namespace orvalo::service::assistant
