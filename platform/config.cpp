/*
 * Works out which service address the app uses. The address is resolved anew on each call:
 * environment first, then the build, then the embedded service's origin, which setEmbeddedApiBase
 * stores once known. The mutex guards that string and the transcription flag is atomic, so threads
 * can read while another writes.
 */
#include "config.h"

#include "buildconfig.h"

#include <QDir>
#include <QHostAddress>
#include <QMutex>
#include <QStandardPaths>
#include <atomic>

namespace orvalo::config {
namespace {
QMutex g_mutex;
QString g_embeddedBase;
std::atomic<bool> g_localTranscription = false;

QString withoutTrailingSlash(QString origin)
{
    // A loop, since more than one slash may trail: "a//" becomes "a".
    while (origin.endsWith(u'/'))
        origin.chop(1);
    return origin;
}

QString configuredBase()
{
    const QString fromEnv = qEnvironmentVariable("ORVALO_API_BASE").trimmed();
    if (!fromEnv.isEmpty())
        return withoutTrailingSlash(fromEnv);
    return withoutTrailingSlash(QString::fromUtf8(buildconfig::apiBase).trimmed());
}
} // namespace

QString productName()
{
    return QString::fromUtf8(buildconfig::productName);
}
QString appIdentifier()
{
    return QString::fromUtf8(buildconfig::appIdentifier);
}

QString apiBase()
{
    const QString configured = configuredBase();
    if (!configured.isEmpty())
        return configured;
    QMutexLocker lock(&g_mutex);
    return g_embeddedBase;
}

bool usesEmbeddedService()
{
    // Looks at the settings alone, so it is already true before the embedded service has an
    // address.
    return configuredBase().isEmpty();
}

void setEmbeddedApiBase(const QString &origin)
{
    QMutexLocker lock(&g_mutex);
    g_embeddedBase = withoutTrailingSlash(origin);
}

bool transcribesOnThisMachine()
{
    return g_localTranscription.load();
}

void setTranscribesOnThisMachine(bool local)
{
    g_localTranscription.store(local);
}

QString appDataDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(appIdentifier());
}

} // namespace orvalo::config

namespace orvalo::config {
bool isAllowedServiceUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost")
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}
} // namespace orvalo::config
