// Speech benchmark: real-time factor, memory and word error rate of the local
// engine on spoken Brazilian Portuguese (bench/speech/run.sh makes the notes).
//   orvalo-speech-bench prepare MODEL DATA_DIR     download and convert, as a user would
//   orvalo-speech-bench run MODEL_FILE THREADS NOTE=REFERENCE...
#include "service/speech/enginelibrary.h"
#include "service/speech/voicenote.h"
#include "ui/assistant/voicemodelstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

using namespace orvalo;

namespace {

// Mavi reads folded text (no case, no accents), and a number may be heard as
// digits or as words: both count as the same word.
QStringList words(const QString &text)
{
    // The keys are in folded form ("tres", not "três") because the lookup comes after the accents
    // are gone. A word without an entry stays itself.
    static const QHash<QString, QString> numbers = {
        {"1", "um"},       {"2", "dois"},    {"3", "tres"},  {"4", "quatro"},
        {"5", "cinco"},    {"6", "seis"},    {"7", "sete"},  {"8", "oito"},
        {"9", "nove"},     {"10", "dez"},    {"11", "onze"}, {"12", "doze"},
        {"18", "dezoito"}, {"30", "trinta"}, {"uma", "um"},  {"duas", "dois"}};
    // Decomposing splits "três" into plain letters and a combining mark, which the next step
    // deletes. Both must come before the cleanup to a-z and 0-9, which would turn the mark into a
    // space and break the word in two.
    QString folded = text.toLower().normalized(QString::NormalizationForm_D);
    folded.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    // "18h" becomes "18 horas" here and "dezoito horas" after the lookup.
    folded.replace(QRegularExpression(QStringLiteral("(\\d+)h\\b")), QStringLiteral("\\1 horas"));
    folded.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral(" "));
    QStringList list = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : list)
        word = numbers.value(word, word);
    return list;
}

// Word-level edit distance divided by the reference length, keeping two rows of the table. For
// "comprar pao hoje" heard as "comprar pao" the rows go 0 1 2, 1 0 1, 2 1 0, 3 2 1: one edit over
// three words gives 0.33. Extra heard words count as edits too, so the rate can pass 1.
double wordErrorRate(const QStringList &reference, const QStringList &heard)
{
    std::vector<int> previous(std::size_t(heard.size() + 1));
    std::vector<int> current(previous.size());
    for (int j = 0; j <= heard.size(); ++j)
        previous[std::size_t(j)] = j;
    for (int i = 1; i <= reference.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= heard.size(); ++j) {
            const int substitution =
                previous[std::size_t(j - 1)] + (reference[i - 1] == heard[j - 1] ? 0 : 1);
            // The second choice drops a reference word, the third accepts an extra heard one.
            current[std::size_t(j)] = std::min(
                {substitution, previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1});
        }
        // After the swap the finished row is in `previous`, where the next round and the final
        // result read it.
        std::swap(previous, current);
    }
    return reference.isEmpty() ? 0 : double(previous[std::size_t(heard.size())]) / reference.size();
}

// Returns -1 when the kernel's summary cannot be opened or has no Pss line.
double pssMiB()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The colon keeps out longer field names such as Pss_Anon. The kernel counts in kB, so
        // 20480 gives 20 MiB.
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

double peakMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, as a high-water mark that does not fall when memory is
    // released.
    return double(usage.ru_maxrss) / 1024;
}

int prepare(const QString &model, const QString &dataDir)
{
    ui::VoiceModelStore store(dataDir);
    if (store.installedModel() == model)
        return 0;
    int status = 1;
    // The handlers use this function's locals by reference, which works because exec() below
    // returns before they go out of scope. Only this one clears the status; a failure leaves it at
    // 1.
    QObject::connect(&store, &ui::VoiceModelStore::installed, [&] {
        status = 0;
        QCoreApplication::quit();
    });
    QObject::connect(&store, &ui::VoiceModelStore::failed, [&](const QString &message) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(model), qPrintable(message));
        QCoreApplication::quit();
    });
    store.download(model);
    QCoreApplication::exec();
    return status;
}

int run(const QString &modelPath, int threads, const QStringList &notes)
{
    // Read before the engine is asked for and the model loaded, as the baseline for the two later
    // readings.
    const double idle = pssMiB();
    QString error;
    speech::SpeechEngine *engine = speech::speechEngine(&error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    std::string why;
    std::unique_ptr<speech::SpeechModel> model = engine->load(modelPath.toStdString(), &why);
    if (!model) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const qint64 loadMs = timer.elapsed();
    const double loaded = pssMiB();
    for (const QString &entry : notes) {
        // The first '=' splits the entry, so a reference path may hold others. Without one the
        // reference path is empty, its open fails and the run ends with 1.
        const QString notePath = entry.section(QLatin1Char('='), 0, 0);
        QFile note(notePath);
        QFile reference(entry.section(QLatin1Char('='), 1));
        if (!note.open(QIODevice::ReadOnly) || !reference.open(QIODevice::ReadOnly))
            return 1;
        timer.restart();
        const std::vector<float> samples = speech::decodeVoiceNote(note.readAll(), 600);
        const qint64 decodeMs = timer.elapsed();
        speech::SpeechModel::Request request;
        request.samples = samples.data();
        request.count = samples.size();
        request.threads = threads;
        std::string text;
        timer.restart();
        model->transcribe(request, &text, &why);
        // The timer restarted after decoding, so this is transcription alone. 3 s spent on 12 s of
        // audio prints a factor of 0.250; below 1 is faster than speech.
        const double seconds = double(timer.elapsed()) / 1000;
        const double audio = double(samples.size()) / speech::kSampleRate;
        const double wer = wordErrorRate(words(QString::fromUtf8(reference.readAll())),
                                         words(QString::fromStdString(text)));
        std::printf("| %s | %.1f s | %.2f s | %.3f | %.0f ms | %.1f %% |\n",
                    qPrintable(QFileInfo(modelPath).completeBaseName()), audio, seconds,
                    seconds / audio, double(decodeMs), 100 * wer);
        if (qEnvironmentVariableIsSet("ORVALO_BENCH_SHOW_TEXT"))
            std::printf("|   | heard: %s |\n", text.c_str());
    }
    // As the service's lane does when it lets the model go.
    model.reset();
    // Freed memory can stay in the allocator's heap and still count in the PSS. Trimming after the
    // reset and before the last reading hands back what it can, so "released" shows what the
    // process really keeps.
    malloc_trim(0);
    std::printf("| %s | load %lld ms | peak RSS %.0f MiB | PSS idle %.0f, loaded %.0f, released "
                "%.0f MiB | engine %s |\n",
                qPrintable(QFileInfo(modelPath).completeBaseName()), loadMs, peakMiB(), idle,
                loaded, pssMiB(), qPrintable(speech::engineVariant()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("prepare"))
        return prepare(args.at(2), args.at(3));
    // Five arguments mean at least one note. The exit status 2 below marks wrong usage, apart from
    // the 1 of a failed run.
    if (args.size() >= 5 && args.at(1) == QLatin1String("run"))
        return run(args.at(2), args.at(3).toInt(), args.mid(4));
    std::fprintf(stderr, "usage: orvalo-speech-bench prepare MODEL DIR | run FILE THREADS "
                         "NOTE=REFERENCE...\n");
    return 2;
}
