/*
 * Lets a URL reach the system opener only if it parses, has a scheme and that scheme is https or
 * mailto.
 */
#include "openurl.h"

#include "platform/urlopener.h"

#include <QUrl>

namespace orvalo::shell {

using platform::CommandReply;

CommandReply open_url(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    // A URL without a scheme counts as relative, so a bare host name stops here and does not reach
    // the scheme test.
    if (text.trimmed().isEmpty() || !url.isValid() || url.isRelative())
        return CommandReply::failure(QStringLiteral("URL inválida"));
    const QString scheme = url.scheme().toLower();
    // An https URL without a host is no URL at all for a browser.
    if (scheme == u"https" && url.host().isEmpty())
        return CommandReply::failure(QStringLiteral("URL inválida"));
    // An allow list: http, file and unknown schemes all end here.
    if (scheme != u"https" && scheme != u"mailto")
        return CommandReply::failure(QStringLiteral("Esquema de URL não permitido: ") + scheme);

    QUrl normalised = url.adjusted(QUrl::NormalizePathSegments);
    normalised.setScheme(scheme);
    const QString error = platform::openWithSystem(normalised);
    if (!error.isEmpty())
        return CommandReply::failure(QStringLiteral("Failed to open URL: ") + error);
    return CommandReply::success();
}

} // namespace orvalo::shell
