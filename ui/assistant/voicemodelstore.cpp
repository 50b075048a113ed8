/*
 * Gets a speech model onto this machine and keeps track of the one installed. A download runs from
 * the hub's file listing through the files one by one to a conversion; a file chosen by the user
 * is checked and copied instead. Both routes finish in `placeModel`, which renames the prepared
 * file into place and writes its record. New work starts only from the Idle state. Conversion and
 * copying run on worker threads that use copies of what they need and hand back an `Outcome`;
 * members are touched only when the watcher reports on the store's own thread.
 */
#include "voicemodelstore.h"

#include "platform/atomicfile.h"
#include "platform/config.h"
#include "service/speech/enginelibrary.h"
#include "service/speech/modelconverter.h"
#include "service/speech/modelfile.h"
#include "service/speech/voicemodels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QtConcurrent>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcVoiceModels, "orvalo.voice.models")

namespace orvalo::ui {

namespace voice {
// Decimal units in Brazilian format. Anything under a megabyte shows as "1 MB", and the switch to
// GB comes at 999.5 because rounding would otherwise print a thousand megabytes: 999,500,000 bytes
// gives "1,0 GB" and 1,500,000,000 gives "1,5 GB".
QString sizeText(qint64 bytes)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const double megabytes = double(bytes) / 1e6;
    if (megabytes < 1)
        return QStringLiteral("1 MB");
    if (megabytes < 999.5)
        return brazil.toString(qRound(megabytes)) + QStringLiteral(" MB");
    return brazil.toString(megabytes / 1000, 'f', 1) + QStringLiteral(" GB");
}
} // namespace voice

namespace {

// What a published Whisper model is made of, for the conversion.
const QStringList kPublishedFiles = {
    QStringLiteral("config.json"), QStringLiteral("preprocessor_config.json"),
    QStringLiteral("vocab.json"), QStringLiteral("model.safetensors")};

// What a worker reports back. An empty `error` with `cancelled` false means success; a cancelled
// run carries no error text.
struct Outcome
{
    QString error;
    qint64 bytes = 0;
    bool cancelled = false;
};

// `started` separates a connection that broke after bytes had arrived from one that never
// delivered any. Cancelling maps to an empty message, which `fail` takes as a quiet end.
QString messageFor(platform::Download::Failure failure, bool started)
{
    using Failure = platform::Download::Failure;
    switch (failure) {
    case Failure::Network:
        return started ? VoiceModelStore::kInterruptedMessage : VoiceModelStore::kNetworkMessage;
    case Failure::Refused:
        return VoiceModelStore::kRefusedMessage;
    case Failure::Damaged:
        return VoiceModelStore::kDamagedDownloadMessage;
    case Failure::DiskFull:
        return VoiceModelStore::kDiskFullMessage;
    case Failure::Disk:
        return VoiceModelStore::kDiskMessage;
    case Failure::Cancelled:
        return {};
    }
    return VoiceModelStore::kNetworkMessage;
}

// Both steps are needed: `flush` hands Qt's buffer to the system, and `fsync` has the system write
// it to disk.
bool syncFile(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// Moves a checked model file into place, with its record beside it. Runs off
// the interface's thread: hashing a model takes a moment.
Outcome placeModel(const QString &ready, const QString &dataDirectory, const QString &model)
{
    Outcome outcome;
    QString why;
    const std::optional<speech::ModelFileInfo> info = speech::inspectModelFile(ready, &why);
    if (!info) {
        qCWarning(lcVoiceModels).noquote() << "model refused:" << why;
        QFile::remove(ready);
        // The id "file" marks a file the user picked, so the message speaks of their choice; for
        // any other id the converted result was refused.
        outcome.error = model == QLatin1String("file") ? VoiceModelStore::kNotAModelMessage
                                                       : VoiceModelStore::kPrepareMessage;
        return outcome;
    }
    QFile file(ready);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The contents must reach the disk before the rename below, or a power cut could leave the
    // installed name on a file with missing data.
    if (!file.open(QIODevice::ReadWrite) || !hash.addData(&file) || !syncFile(file)) {
        outcome.error = VoiceModelStore::kDiskMessage;
        return outcome;
    }
    file.close();
    const QString target = speech::installedModelPath(dataDirectory);
    // The callers put `ready` beside the target, so this stays within one directory and replaces
    // an older model in a single step. `errno` has to be read straight after a failure, before
    // another call changes it.
    if (::rename(QFile::encodeName(ready).constData(), QFile::encodeName(target).constData()) !=
        0) {
        outcome.error =
            errno == ENOSPC ? VoiceModelStore::kDiskFullMessage : VoiceModelStore::kDiskMessage;
        return outcome;
    }
    const QJsonObject record{
        {QStringLiteral("model"), model},
        {QStringLiteral("size"), info->size()},
        {QStringLiteral("bytes"), info->bytes},
        {QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex())}};
    // Written after the model is in place, and a failure is only logged: the model is usable
    // without its record, and `readInstalled` then lists it as "file".
    const QString written =
        platform::writeFileAtomically(speech::installedModelRecordPath(dataDirectory),
                                      QJsonDocument(record).toJson(QJsonDocument::Compact));
    if (!written.isEmpty())
        qCWarning(lcVoiceModels).noquote() << "model record not written:" << written;
    outcome.bytes = info->bytes;
    return outcome;
}

} // namespace

VoiceModelStore::VoiceModelStore(QObject *parent) : VoiceModelStore(QString(), parent) {}

// An empty directory means the app's own data directory. ORVALO_MODEL_HUB replaces the hub's base
// address; a path in it is lost, as the requests set their own.
VoiceModelStore::VoiceModelStore(const QString &dataDirectory, QObject *parent)
    : QObject(parent),
      m_dataDirectory(dataDirectory.isEmpty() ? config::appDataDirectory() : dataDirectory),
      m_hub(qEnvironmentVariableIsSet("ORVALO_MODEL_HUB")
                ? QUrl(qEnvironmentVariable("ORVALO_MODEL_HUB"))
                : QUrl(QStringLiteral("https://huggingface.co"))),
      m_needed(config::transcribesOnThisMachine())
{
    readInstalled();
}

// The conversion holds its own share of the flag and nothing of this object, so it may outlive the
// store. The destructor does not wait; the flag makes the converter's next progress call return
// false.
VoiceModelStore::~VoiceModelStore()
{
    if (m_stop)
        m_stop->store(true);
    if (m_listing)
        m_listing->abort();
}

QStringList VoiceModelStore::models() const
{
    QStringList ids;
    for (const speech::VoiceModelKind &kind : speech::voiceModelKinds())
        ids.append(kind.id);
    return ids;
}

QString VoiceModelStore::defaultModel() const
{
    return m_defaultModel.isEmpty() ? speech::defaultVoiceModel() : m_defaultModel;
}

qint64 VoiceModelStore::downloadBytes(const QString &model) const
{
    // Unknown ids, "file" among them unless it is a listed kind, yield no entry and so a size of
    // 0.
    const speech::VoiceModelKind *kind = speech::voiceModelKind(model);
    return kind ? kind->downloadBytes : 0;
}

qint64 VoiceModelStore::modelBytes(const QString &model) const
{
    const speech::VoiceModelKind *kind = speech::voiceModelKind(model);
    return kind ? kind->installedBytes : 0;
}

// Works out what is installed from the disk alone. The record's id is believed only when its byte
// count equals the file's size: a record saying 480 for a file of 500 bytes makes the model
// "file". With no model file, the id is empty and the size 0.
void VoiceModelStore::readInstalled()
{
    const QString path = speech::installedModelPath(m_dataDirectory);
    QString model;
    qint64 bytes = 0;
    if (QFile::exists(path)) {
        bytes = QFileInfo(path).size();
        QFile recordFile(speech::installedModelRecordPath(m_dataDirectory));
        const QJsonObject record = recordFile.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(recordFile.readAll()).object()
                                       : QJsonObject();
        model = record.value(QStringLiteral("model")).toString();
        // A model put there by hand is still a model.
        if (model.isEmpty() || record.value(QStringLiteral("bytes")).toInteger() != bytes)
            model = QStringLiteral("file");
    }
    // Installing the same model again at the same size therefore raises no `installedChanged`; the
    // `installed` signal still tells of it.
    if (model == m_installedModel && bytes == m_installedBytes)
        return;
    m_installedModel = model;
    m_installedBytes = bytes;
    emit installedChanged();
}

void VoiceModelStore::setState(State state, const QString &model)
{
    if (state == m_state && model == m_busyModel)
        return;
    m_state = state;
    m_busyModel = model;
    emit stateChanged();
}

void VoiceModelStore::setError(const QString &message)
{
    if (message == m_error)
        return;
    m_error = message;
    emit errorMessageChanged();
}

// The common end of failed and cancelled work. An empty message clears the error text and raises
// no `failed`, which is how cancelling stays silent.
void VoiceModelStore::fail(const QString &message)
{
    // Often called from the download's own signal.
    if (m_download)
        m_download.release()->deleteLater();
    m_stop.reset();
    // Idle comes before `failed` is raised, so a handler of that signal can start a new try at
    // once.
    setState(State::Idle);
    setError(message);
    if (!message.isEmpty())
        emit failed(message);
}

// Each model has its own folder, so the like-named files of two models do not mix.
QString VoiceModelStore::folderOf(const QString &model) const
{
    return QDir(speech::modelDownloadFolder(m_dataDirectory)).filePath(model);
}

void VoiceModelStore::download(const QString &model)
{
    // An unknown id stops here, which lets the later steps use the model's table entry without a
    // null check.
    if (m_state != State::Idle || !speech::voiceModelKind(model))
        return;
    setError(QString());
    // Must come before `listFiles`, which takes the model from `m_busyModel`.
    setState(State::Downloading, model);
    m_received = 0;
    // An estimate from the model table, shown until the listing supplies the real sizes.
    m_total = downloadBytes(model);
    emit progressChanged();
    listFiles();
}

void VoiceModelStore::listFiles()
{
    const speech::VoiceModelKind *kind = speech::voiceModelKind(m_busyModel);
    QUrl url = m_hub;
    url.setPath(QStringLiteral("/api/models/%1/tree/main").arg(kind->repository));
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    m_listing = m_network.get(request);
    connect(m_listing, &QNetworkReply::finished, this, [this, reply = m_listing.data()] {
        reply->deleteLater();
        // Drops a reply that no longer matters: the download was cancelled, or a newer one has put
        // its own reply in `m_listing`.
        if (m_state != State::Downloading || reply != m_listing)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer came at all. Qt also sets an error for answers such as
        // 404, but those carry a status and are reported as refused below.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            return fail(reply->error() == QNetworkReply::OperationCanceledError ? QString()
                                                                                : kNetworkMessage);
        if (status != 200)
            return fail(kRefusedMessage);
        // The hub publishes each file's hash: SHA-256 for the large ones (kept
        // in LFS), the Git blob SHA-1 for the rest.
        m_files.clear();
        const QJsonArray listing = QJsonDocument::fromJson(reply->readAll()).array();
        // The outer loop fixes the download order to that of `kPublishedFiles`, whatever order the
        // hub lists.
        for (const QString &name : kPublishedFiles) {
            for (const QJsonValue entry : listing) {
                if (entry[QStringLiteral("path")].toString() != name)
                    continue;
                PublishedFile file;
                file.name = name;
                file.size = entry[QStringLiteral("size")].toInteger();
                // For a file kept in LFS the outer `oid` names the small pointer blob, so the hash
                // of the content has to come from the `lfs` object.
                const QJsonObject lfs = entry[QStringLiteral("lfs")].toObject();
                if (!lfs.isEmpty())
                    file.sha256 = lfs.value(QStringLiteral("oid")).toString().toLatin1();
                else
                    file.gitSha1 = entry[QStringLiteral("oid")].toString().toLatin1();
                // 64 hex digits make a SHA-256 and 40 a SHA-1. An entry with neither is left out,
                // since its download could not be checked.
                if (file.sha256.size() == 64 || file.gitSha1.size() == 40)
                    m_files.append(file);
            }
        }
        // Four files are expected; if one is missing or lacks a usable hash, the count is 3 and
        // the download ends before anything is fetched.
        if (m_files.size() != kPublishedFiles.size())
            return fail(kRefusedMessage);
        m_total = 0;
        for (const PublishedFile &file : m_files)
            m_total += file.size;
        m_doneBytes = 0;
        m_nextFile = 0;
        downloadNext();
    });
}

// Handles one file per call, with `m_nextFile` as the position in `m_files`, and passes on to
// `prepare` once the list is used up.
void VoiceModelStore::downloadNext()
{
    if (m_nextFile == m_files.size())
        return prepare();
    const PublishedFile &file = m_files.at(m_nextFile);
    const speech::VoiceModelKind *kind = speech::voiceModelKind(m_busyModel);
    platform::Download::Target target;
    target.url = m_hub;
    target.url.setPath(QStringLiteral("/%1/resolve/main/%2").arg(kind->repository, file.name));
    target.path = QDir(folderOf(m_busyModel)).filePath(file.name);
    target.sha256 = file.sha256;
    target.gitSha1 = file.gitSha1;
    // QFileInfo gives size 0 for a missing file, so the existence test is what tells it from an
    // empty one.
    target.size = file.size;
    // A file already here and whole (from an earlier try) is checked, not fetched.
    if (QFileInfo(target.path).size() == file.size && QFile::exists(target.path)) {
        QFile::rename(target.path, platform::Download::partPath(target));
    }
    if (m_download)
        m_download.release()->deleteLater();
    m_download = std::make_unique<platform::Download>(m_network);
    connect(m_download.get(), &platform::Download::progress, this, [this](qint64 received) {
        // Progress counts across the whole set: with 300 bytes in finished files and 50 into the
        // current one, 350 is reported.
        m_received = m_doneBytes + received;
        emit progressChanged();
    });
    connect(m_download.get(), &platform::Download::finished, this, [this] {
        // The size is added before the index moves on, as it belongs to the file that has just
        // finished.
        m_doneBytes += m_files.at(m_nextFile).size;
        ++m_nextFile;
        // Queued so that the finished download's signal returns before `downloadNext` replaces
        // that object.
        QMetaObject::invokeMethod(this, &VoiceModelStore::downloadNext, Qt::QueuedConnection);
    });
    connect(m_download.get(), &platform::Download::failed, this,
            [this](platform::Download::Failure failure, const QString &detail) {
                qCInfo(lcVoiceModels).noquote() << "model download failed:" << detail;
                // `m_received` covers the whole set, so a later file failing on its first byte
                // still counts as an interruption.
                fail(messageFor(failure, m_received > 0));
            });
    m_download->start(target);
}

void VoiceModelStore::prepare()
{
    if (m_download)
        m_download.release()->deleteLater();
    // From here `cancel` works through the stop flag rather than the network.
    setState(State::Preparing, m_busyModel);
    // The worker gets copies of these values, as members may change or vanish while it runs.
    const QString model = m_busyModel;
    const QString folder = folderOf(model);
    const QString dataDirectory = m_dataDirectory;
    const speech::TensorType weights = speech::voiceModelKind(model)->weights;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    auto stop = m_stop;
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, model, folder] {
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        if (outcome.cancelled)
            return fail(QString());
        if (!outcome.error.isEmpty())
            return fail(outcome.error);
        // Removed only after success: a failed or cancelled conversion leaves the fetched files
        // for the next try, which need not load them again.
        QDir(folder).removeRecursively();
        m_stop.reset();
        // The installed model and the Idle state are updated first, so handlers of `installed` see
        // both.
        readInstalled();
        setState(State::Idle);
        emit installed();
    });
    watcher->setFuture(QtConcurrent::run([folder, dataDirectory, weights, model, stop] {
        Outcome outcome;
        QString why;
        speech::SpeechEngine *engine = speech::speechEngine(&why);
        if (!engine) {
            qCWarning(lcVoiceModels).noquote() << why;
            outcome.error = kEngineMessage;
            return outcome;
        }
        QDir().mkpath(QFileInfo(speech::installedModelPath(dataDirectory)).absolutePath());
        // Written beside the target under a temporary name, so a model already installed stays
        // whole until the rename in `placeModel`.
        const QString ready = speech::installedModelPath(dataDirectory) + QStringLiteral(".") +
                              model + QStringLiteral(".preparing");
        // The callback's return value says whether to go on; its progress argument is not used.
        const speech::Conversion conversion = speech::convertPublishedModel(
            {folder}, ready, weights, *engine, [stop](double) { return !stop->load(); });
        if (!conversion.ok) {
            QFile::remove(ready);
            outcome.cancelled = conversion.cancelled;
            if (!conversion.cancelled) {
                qCWarning(lcVoiceModels).noquote() << "conversion failed:" << conversion.error;
                // The cause is recognised by the start of the converter's error text, so rewording
                // that text there would turn this into the general message.
                outcome.error = conversion.error.startsWith(QLatin1String("cannot write"))
                                    ? kDiskFullMessage
                                    : kPrepareMessage;
            }
            return outcome;
        }
        return placeModel(ready, dataDirectory, model);
    }));
}

// While downloading, the work ends here. While preparing, only the flag is raised, and the state
// changes when the worker has returned; once `placeModel` has begun the flag is no longer read and
// the install completes. Copying a chosen file has no flag, so the call does nothing then.
void VoiceModelStore::cancel()
{
    if (m_state == State::Downloading) {
        if (m_listing)
            m_listing->abort();
        if (m_download)
            m_download->cancel();
        // Aborting the listing may already have run its handler and ended the download; this call
        // then finds nothing to change and raises no signal.
        fail(QString());
    } else if (m_stop) {
        m_stop->store(true);
    }
}

void VoiceModelStore::installFile(const QUrl &file)
{
    if (m_state != State::Idle)
        return;
    // An address without the file scheme is taken as text, so a bare path works too.
    const QString source = file.isLocalFile() ? file.toLocalFile() : file.toString();
    setError(QString());
    setState(State::Installing, QStringLiteral("file"));
    const QString dataDirectory = m_dataDirectory;
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        if (!outcome.error.isEmpty())
            return fail(outcome.error);
        readInstalled();
        setState(State::Idle);
        emit installed();
    });
    watcher->setFuture(QtConcurrent::run([source, dataDirectory] {
        Outcome outcome;
        QString why;
        // Checked before anything is copied: a wrong choice costs nothing.
        if (!speech::inspectModelFile(source, &why)) {
            qCInfo(lcVoiceModels).noquote() << "chosen file refused:" << why;
            outcome.error = kNotAModelMessage;
            return outcome;
        }
        const QString target = speech::installedModelPath(dataDirectory);
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString ready = target + QStringLiteral(".file.preparing");
        // Clears what an interrupted earlier install may have left.
        QFile::remove(ready);
        QFile in(source);
        QFile out(ready);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            outcome.error = kDiskMessage;
            return outcome;
        }
        while (!in.atEnd()) {
            // Blocks of 1 MiB keep memory use flat however large the model is.
            const QByteArray block = in.read(1 << 20);
            if (out.write(block) != block.size()) {
                const bool full = out.error() == QFileDevice::ResourceError;
                out.close();
                QFile::remove(ready);
                outcome.error = full ? kDiskFullMessage : kDiskMessage;
                return outcome;
            }
        }
        out.close();
        // Checks the file again, this time the copy, and moves only that; the user's own file
        // stays where it was.
        return placeModel(ready, dataDirectory, QStringLiteral("file"));
    }));
}

// Allowed only when idle, so no files are taken from under a running worker. Leftover downloads go
// too, which means the next download starts from nothing.
void VoiceModelStore::remove()
{
    if (m_state != State::Idle)
        return;
    QFile::remove(speech::installedModelPath(m_dataDirectory));
    QFile::remove(speech::installedModelRecordPath(m_dataDirectory));
    QDir(speech::modelDownloadFolder(m_dataDirectory)).removeRecursively();
    setError(QString());
    readInstalled();
}

} // namespace orvalo::ui
