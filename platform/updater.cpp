/*
 * Finds a newer release, fetches and verifies its package, installs it, and later swaps the
 * running process for the installed program. check() yields an AvailableUpdate, which
 * downloadAndInstall() takes back; both pass through applies() first, and m_busy admits one
 * install at a time. Installing leaves the running process on its old version: restart() picks the
 * program `current` names and ends the loop, and execPending() then runs it. Failures travel as
 * UpdateError, with a Portuguese message for the user and an English detail.
 */
#include "updater.h"

#include "buildconfig.h"
#include "platform/config.h"
#include "platform/download.h"
#include "platform/minisign.h"
#include "platform/releasemanifest.h"
#include "platform/semver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>
#include <qcorosignal.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUpdate, "orvalo.update")

namespace orvalo::platform {
namespace {

// Both stay null until registerUpdateFacilities() is called. They are plain pointers that nothing
// here deletes, so the registered objects must outlive their use.
UpdateFacility *g_updates = nullptr;
ProcessFacility *g_process = nullptr;

// 1 << 20 is 1,048,576 bytes. check() applies it twice: while the manifest arrives and again to
// the finished body.
constexpr qint64 kManifestLimit = 1 << 20;
constexpr int kManifestTimeoutMs = 30000;

[[noreturn]] void refuse(const char *message, const QString &detail)
{
    throw UpdateError(QString::fromUtf8(message), detail);
}

// Without a default label the compiler can warn when Failure gains a value. Cancelled leaves the
// switch and gets the general text at the end.
const char *messageFor(Download::Failure failure)
{
    switch (failure) {
    case Download::Failure::Network:
        return "A conexão caiu durante o download da atualização.";
    case Download::Failure::Refused:
        return "O servidor não entregou o pacote de atualização.";
    case Download::Failure::Damaged:
        return "O pacote de atualização chegou incompleto ou danificado; nada foi instalado.";
    case Download::Failure::DiskFull:
        return "Não há espaço livre no disco para baixar a atualização.";
    case Download::Failure::Disk:
        return "Não foi possível gravar a atualização no disco.";
    case Download::Failure::Cancelled:
        break;
    }
    return "O download da atualização foi interrompido.";
}

// Valid gives an empty text, so callers must ask only after a failed check.
const char *messageFor(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::OtherKey:
        return "A atualização foi assinada por uma chave desconhecida; nada foi instalado.";
    case SignatureCheck::BadSignature:
        return "A assinatura da atualização não confere; nada foi instalado.";
    case SignatureCheck::BadTrustedComment:
        return "O comentário assinado da atualização foi alterado; nada foi instalado.";
    case SignatureCheck::Unreadable:
        return "Não foi possível ler o pacote de atualização; nada foi instalado.";
    case SignatureCheck::Valid:
        break;
    }
    return "";
}

// The English counterpart of messageFor(), for the detail. It reaches UpdateError by way of
// target.verify and the download's failure detail.
const char *textOf(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::OtherKey:
        return "signed by another key than the configured one";
    case SignatureCheck::BadSignature:
        return "the signature does not match the package";
    case SignatureCheck::BadTrustedComment:
        return "the trusted comment's global signature does not match";
    case SignatureCheck::Unreadable:
        return "the package cannot be read";
    case SignatureCheck::Valid:
        break;
    }
    return "valid";
}

// Whether dpkg's list of the package's files has `program`.
bool ownedByDpkg(const QString &program, const QString &packageFiles)
{
    QFile list(packageFiles);
    if (!list.open(QIODevice::ReadOnly))
        return false;
    // dpkg's list holds one path per line, compared as raw bytes in the file system's encoding.
    // Whole lines must match: /usr/bin/orvalo-x does not count for /usr/bin/orvalo. A list that
    // cannot be opened counts as not owned.
    const QByteArray wanted = QFile::encodeName(program);
    while (!list.atEnd())
        if (list.readLine().trimmed() == wanted)
            return true;
    return false;
}

// The end of a download, awaited.
class DownloadEnd : public QObject
{
    Q_OBJECT
public:
    // Joins the two outcomes of a download into one signal, because the coroutine can await only
    // one. The connections belong to this object and end with it.
    explicit DownloadEnd(Download &download)
    {
        connect(&download, &Download::finished, this, [this] { end({}); });
        connect(&download, &Download::failed, this,
                [this](Download::Failure failure, const QString &detail) {
                    end(std::pair(failure, detail));
                });
    }
    bool done = false;
    // Has a meaning only once `done` is true; empty then means the download succeeded.
    std::optional<std::pair<Download::Failure, QString>> failure;

signals:
    void ended();

private:
    void end(std::optional<std::pair<Download::Failure, QString>> outcome)
    {
        // Both fields are set before the signal goes out, since the waiting coroutine reads them
        // as soon as it resumes.
        done = true;
        failure = std::move(outcome);
        emit ended();
    }
};

} // namespace

UpdateFacility *updateFacility()
{
    return g_updates;
}

ProcessFacility *processFacility()
{
    return g_process;
}

void registerUpdateFacilities(UpdateFacility *updates, ProcessFacility *process)
{
    g_updates = updates;
    g_process = process;
}

UpdateSettings UpdateSettings::fromBuild()
{
    UpdateSettings settings;
    // An address that is unset or only spaces falls back to the built-in one. Strict parsing turns
    // a malformed address into an invalid QUrl, which applies() then turns down.
    QString endpoint = qEnvironmentVariable("ORVALO_RELEASE_MANIFEST_URL").trimmed();
    if (endpoint.isEmpty())
        endpoint = QString::fromUtf8(buildconfig::releaseManifestUrl).trimmed();
    settings.endpoint = QUrl(endpoint, QUrl::StrictMode);
    settings.publicKey = QByteArray(buildconfig::updatePublicKey).trimmed();
    settings.target = QString::fromLatin1(buildconfig::updateTarget);
    settings.currentVersion = config::version();
    settings.executable = QCoreApplication::applicationFilePath();
    return settings;
}

Updater::Updater(UpdateSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{}

Updater::~Updater() = default;

void Updater::startupEnded()
{
    // The signal goes out once. Later checks go by the flag, as they would wait forever for a
    // second signal.
    if (m_startupEnded)
        return;
    m_startupEnded = true;
    emit startupFinished();
}

QNetworkAccessManager &Updater::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

bool Updater::applies()
{
    // The place is looked up once and the answer kept, even when there is none; m_checkedPlace
    // tells "not looked yet" from "looked and found nothing".
    if (!m_checkedPlace) {
        m_checkedPlace = true;
        m_place = InstallPlace::ofExecutable(m_settings.executable);
    }
    QString why;
    // The first condition that holds gives the logged reason. dpkg's list is read only when the
    // settings are in order and no per-user install was found.
    if (m_settings.endpoint.isEmpty())
        why = QStringLiteral("no release manifest address is configured");
    else if (!m_settings.endpoint.isValid() || !config::isAllowedServiceUrl(m_settings.endpoint) ||
             !m_settings.endpoint.path().endsWith(QLatin1String("/latest.json")))
        why = QStringLiteral("the release manifest address must be https (http only on loopback) "
                             "and end in /latest.json: ") +
              m_settings.endpoint.toDisplayString();
    else if (m_settings.publicKey.isEmpty())
        why = QStringLiteral("no update public key is configured");
    else if (!m_place && ownedByDpkg(m_settings.executable, m_settings.packageFiles))
        why = QStringLiteral("this copy belongs to the system's package manager (dpkg), which "
                             "updates it");
    else if (!m_place)
        why = QStringLiteral("%1 is not a per-user install").arg(m_settings.executable);
    if (why.isEmpty())
        return true;
    if (!m_told)
        qCInfo(lcUpdate).noquote() << "Updates are off:" << why;
    m_told = true;
    return false;
}

QCoro::Task<std::optional<AvailableUpdate>> Updater::check()
{
    if (!m_startupEnded)
        co_await qCoro(this, &Updater::startupFinished);
    if (!applies())
        co_return std::nullopt;
    // Nothing is offered while an install runs. The caller gets the same empty result as for
    // "updates are off" and "no newer release"; only the log tells them apart.
    if (m_busy) {
        qCInfo(lcUpdate) << "an update is being installed already";
        co_return std::nullopt;
    }
    QString why;
    // The key is parsed here only to report a bad setting before any request is made;
    // downloadAndInstall() parses it again for use.
    if (!MinisignKey::fromSetting(m_settings.publicKey, &why))
        refuse("A chave que verifica as atualizações é inválida.",
               QStringLiteral("update public key: ") + why);

    QNetworkRequest request(m_settings.endpoint);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kManifestTimeoutMs);
    QNetworkReply *reply = network().get(request);
    // Released with deleteLater() because the coroutine may resume inside one of the reply's own
    // signals, where deleting it at once would pull it from under the emitter. The owner also
    // covers the throws below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kManifestLimit)
            reply->abort();
    });
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Status 0 means no HTTP answer came at all, such as a failed connection. A 404 also sets
    // error(), but it has a status and so gets the next message instead.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        refuse("Não foi possível consultar se há uma nova versão do Orvalo.",
               QStringLiteral("release manifest: ") + reply->errorString());
    if (status != 200)
        refuse("O servidor de atualizações não entregou o manifesto.",
               QStringLiteral("release manifest: the server answered %1").arg(status));
    if (body.size() > kManifestLimit)
        refuse("O manifesto de atualização não pôde ser lido.",
               QStringLiteral("release manifest: larger than 1 MiB"));

    const ReleaseManifest manifest =
        ReleaseManifest::read(body, m_settings.target, m_settings.endpoint);
    const auto running = SemanticVersion::parse(m_settings.currentVersion);
    const auto offered = SemanticVersion::parse(manifest.version);
    // Equal and older versions end here: with 1.4.0 running, both 1.4.0 and 1.3.9 are turned down.
    // If the running version does not parse, the comparison is skipped and the manifest's version
    // is offered.
    if (running && compareVersions(*offered, *running) <= 0) {
        qCInfo(lcUpdate).noquote() << "no newer release:" << manifest.version << "is not above"
                                   << m_settings.currentVersion;
        co_return std::nullopt;
    }
    // Filled by position, so the order must follow AvailableUpdate's fields. Address, signature
    // and size travel along, which spares downloadAndInstall() a second read of the manifest.
    co_return AvailableUpdate{
        manifest.version, m_settings.currentVersion, manifest.notes, manifest.pubDate,
        manifest.url,     manifest.signature,        manifest.size};
}

// Both parameters are taken by value: they live in the coroutine's frame, while references could
// dangle after the first suspension.
QCoro::Task<> Updater::downloadAndInstall(AvailableUpdate update,
                                          std::function<void(const UpdateEvent &)> onEvent)
{
    // This call must come first, as it also fills m_place, which is dereferenced below.
    if (!applies())
        refuse("Esta cópia do Orvalo não se atualiza sozinha.",
               QStringLiteral("updates do not apply to this copy"));
    if (m_busy)
        refuse("Uma atualização já está sendo instalada.",
               QStringLiteral("an update is being installed already"));
    m_busy = true;
    // Clears m_busy on every way out, whether by return or by exception; otherwise one failed
    // update would block later ones.
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    const InstallPlace place = *m_place;
    const auto report = [&onEvent](UpdateEvent event) {
        if (onEvent)
            onEvent(event);
    };

    // Installed already, by a run that could not restart into it.
    if (place.currentVersion() == update.version && !place.currentProgram().isEmpty()) {
        qCInfo(lcUpdate).noquote() << update.version << "is installed already";
        // Here Finished comes without Started or Progress before it, so listeners must not count
        // on those.
        report({UpdateEvent::Kind::Finished, {}, 0});
        co_return;
    }

    QString why;
    const auto key = MinisignKey::fromSetting(m_settings.publicKey, &why);
    if (!key)
        refuse("A chave que verifica as atualizações é inválida.",
               QStringLiteral("update public key: ") + why);
    const auto signature = MinisignSignature::fromManifest(update.signature, &why);
    if (!signature)
        refuse("A assinatura da atualização não pôde ser lida; nada foi instalado.",
               QStringLiteral("signature: ") + why);

    if (!QDir().mkpath(place.downloadsFolder()))
        refuse("Não foi possível gravar a atualização no disco.",
               QStringLiteral("cannot make ") + place.downloadsFolder());
    const QString package =
        QDir(place.downloadsFolder())
            .filePath(QStringLiteral("orvalo-%1-%2.tar.gz").arg(update.version, m_settings.target));
    // Written by target.verify and read once the download ends. It gives a rejected signature its
    // own message instead of the download's general one.
    SignatureCheck verdict = SignatureCheck::Valid;
    Download::Target target;
    target.url = update.url;
    target.path = package;
    target.size = update.size;
    // The signature is checked on the whole file before it takes its name,
    // so nothing unverified is ever where the installer looks.
    target.verify = [&key, &signature, &verdict](const QString &waiting) {
        verdict = verifyMinisign(*key, *signature, waiting);
        return verdict == SignatureCheck::Valid ? QString() : QString::fromLatin1(textOf(verdict));
    };
    QFile::remove(package);

    Download download(network());
    // Context object for the connections below, whose lambdas refer to locals of this coroutine.
    // Declared after `download`, it is destroyed first and cuts them.
    DownloadEnd end(download);
    bool started = false;
    qint64 reported = 0;
    const auto reportReceived = [&](qint64 received) {
        // Progress events carry increments, not totals: 1000 and then 1500 bytes received give
        // events of 1000 and 500. A total that has not grown sends nothing.
        if (received > reported) {
            report({UpdateEvent::Kind::Progress, {}, received - reported});
            reported = received;
        }
    };
    connect(&download, &Download::responded, &end, [&](qint64 total) {
        // A restart from nothing (the server ignored a range) counts anew.
        if (started && download.received() == 0)
            reported = 0;
        // Started goes out once, however many responses come. A negative total means the size is
        // unknown and becomes an empty optional.
        if (!started)
            report({UpdateEvent::Kind::Started,
                    total >= 0 ? std::optional<qint64>(total) : std::nullopt, 0});
        started = true;
    });
    connect(&download, &Download::progress, &end, [&](qint64 received) {
        if (started)
            reportReceived(received);
    });
    qCInfo(lcUpdate).noquote() << "downloading" << update.url.toDisplayString();
    download.start(target);
    // The download may already have ended inside start(). Its signal would then be past, and
    // awaiting it would never resume.
    if (!end.done)
        co_await qCoro(&end, &DownloadEnd::ended);
    if (end.failure) {
        const auto &[failure, detail] = *end.failure;
        // A rejected signature also arrives as a download failure, so the verdict has to be looked
        // at first.
        if (verdict != SignatureCheck::Valid)
            refuse(messageFor(verdict), QStringLiteral("signature: ") + detail);
        refuse(messageFor(failure), QStringLiteral("download: ") + detail);
    }
    if (!started) {
        // The whole package was here from an earlier run: no request was made.
        report({UpdateEvent::Kind::Started, download.received(), 0});
        started = true;
    }
    // Sends what the last progress signal left out: with 4200 of 5000 bytes reported, 800 more. A
    // package found whole is reported here in one piece.
    reportReceived(download.received());
    qCInfo(lcUpdate).noquote() << "signature of" << update.version << "verified, key"
                               << key->keyIdText() << "trusted comment:"
                               << QString::fromUtf8(signature->trustedComment);
    // Finished closes the download and its verification, not the install; the coroutine can still
    // throw after it.
    report({UpdateEvent::Kind::Finished, {}, 0});

    // Unpacking and flushing to disk take a while: off the interface's thread.
    const QString running = m_settings.currentVersion;
    // Copied for the worker, which thus never touches the Updater's members. The observer is
    // called on the worker's thread.
    const auto observer = m_installObserver;
    // (Made in statements of their own: GCC 12 destroys a lambda made inside
    // a co_await expression twice.)
    const auto install = [place, package, version = update.version, running, observer] {
        try {
            installPackage(place, package, version, running, observer);
        } catch (const UpdateError &error) {
            QFile::remove(package);
            // The error crosses threads as a value, so message and detail arrive intact and the
            // coroutine rethrows it on its own side. The package is deleted on success and on this
            // failure alike.
            return std::optional<UpdateError>(error);
        }
        QFile::remove(package);
        return std::optional<UpdateError>();
    };
    QFuture<std::optional<UpdateError>> installing = QtConcurrent::run(install);
    // m_busy stays set during this wait, so a second install is refused until the worker is done.
    const std::optional<UpdateError> failed = co_await installing;
    if (failed)
        throw *failed;
}

Restarter::Restarter(QString executable, std::function<void()> endLoop)
    : m_executable(std::move(executable)), m_endLoop(std::move(endLoop))
{}

QCoro::Task<> Restarter::restart()
{
    // Asked for here rather than in the constructor, so a Restarter can be built before the
    // application object exists.
    const QString executable =
        m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    const auto place = InstallPlace::ofExecutable(executable);
    if (!place)
        throw UpdateError({},
                          QStringLiteral("restart: %1 is not a per-user install").arg(executable));
    // Read from `current` at each call, so a version installed during this run is found. Both
    // failures throw before m_pending is set and the loop is ended, and the application keeps
    // running.
    const QString program = place->currentProgram();
    if (program.isEmpty())
        throw UpdateError(
            {}, QStringLiteral("restart: %1/bin/orvalo cannot be run").arg(place->currentLink()));
    qCInfo(lcUpdate).noquote() << "restarting into" << program;
    // Set before the loop is ended, because execPending() goes by it afterwards.
    m_pending = program;
    if (m_endLoop)
        m_endLoop();
    co_return;
}

bool Restarter::execPending(const std::vector<std::string> &arguments) const
{
    if (m_pending.isEmpty())
        return true;
    const QByteArray program = QFile::encodeName(m_pending);
    std::vector<char *> argv;
    // The chosen program takes the place of arguments[0], so the loop starts at 1: {"orvalo",
    // "--x"} becomes {program, "--x"}. The pointers borrow from `program` and `arguments`, which
    // both outlive the call.
    argv.push_back(const_cast<char *>(program.constData()));
    for (size_t i = 1; i < arguments.size(); ++i)
        argv.push_back(const_cast<char *>(arguments[i].c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // A successful exec discards whatever is still in the stdio buffers, so they are written out
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.constData(), argv.data());
    // Reached only when execv failed, since on success it does not return.
    std::fprintf(stderr, "orvalo: cannot start the installed version %s: %s\n", program.constData(),
                 std::strerror(errno));
    return false;
}

} // namespace orvalo::platform

#include "updater.moc"
