/*
 * Keeps the signed-in session in one per-user JSON file. Saving, loading and clearing each ask
 * get_auth_file_path first and pass its error on if no data directory is known. Failures come back
 * as text with a prefix naming the step; nothing is logged here. Loading checks in turn that the
 * file exists, can be read, is UTF-8 and parses.
 */
#include "authfile.h"

#include "platform/atomicfile.h"
#include "platform/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace orvalo::shell {
namespace {
template <typename T> FileResult<T> failure(const QString &prefix, const QString &detail)
{
    return {std::nullopt, prefix + u' ' + detail};
}
} // namespace

FileResult<QString> get_auth_file_path()
{
    const QString dir = config::appDataDirectory();
    if (dir.isEmpty())
        return failure<QString>(
            QStringLiteral("Não foi possível resolver o diretório de dados do app:"),
            QStringLiteral("no per-user data directory is known"));
    return {QDir(dir).filePath(QStringLiteral("auth_data.json")), {}};
}

FileResult<Done> save_auth_data_to_file(const AuthData &data)
{
    const auto path = get_auth_file_path();
    if (!path.ok())
        return {std::nullopt, path.error};
    const QString dir = QFileInfo(*path.value).absolutePath();
    if (!QDir().mkpath(dir))
        return failure<Done>(QStringLiteral("Failed to create directory:"),
                             QStringLiteral("cannot create %1").arg(dir));
    const QString writeError = platform::writeFileAtomically(*path.value, serializeAuthData(data));
    if (!writeError.isEmpty())
        return failure<Done>(QStringLiteral("Failed to write auth data:"), writeError);
    // Limits the token file to reading and writing by its owner. If this fails, the caller gets an
    // error although the new content is already in place.
    if (!QFile::setPermissions(*path.value, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failure<Done>(QStringLiteral("Failed to restrict auth file permissions:"),
                             QStringLiteral("cannot change the mode of %1").arg(*path.value));
    return {Done{}, {}};
}

FileResult<AuthData> load_auth_data_from_file()
{
    const auto path = get_auth_file_path();
    if (!path.ok())
        return {std::nullopt, path.error};
    QFile file(*path.value);
    if (!file.exists())
        return {std::nullopt, {}};
    if (!file.open(QIODevice::ReadOnly))
        return failure<AuthData>(QStringLiteral("Failed to read auth data:"), file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll has no way to report a failure itself, and a partial read would otherwise look like
    // a malformed file.
    if (file.error() != QFileDevice::NoError)
        return failure<AuthData>(QStringLiteral("Failed to read auth data:"), file.errorString());
    // decode answers a proxy, so the conversion to QString on the next line is what does the
    // decoding and sets the error state. Stateless makes a sequence cut off at the end count as an
    // error. The decoded text is thrown away; the parser works on the bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError())
        return failure<AuthData>(QStringLiteral("Failed to read auth data:"),
                                 QStringLiteral("stream did not contain valid UTF-8"));
    QString parseError;
    auto data = parseAuthData(bytes, &parseError);
    if (!data)
        return failure<AuthData>(QStringLiteral("Failed to parse auth data:"), parseError);
    return {std::move(data), {}};
}

FileResult<Done> clear_auth_data_file()
{
    const auto path = get_auth_file_path();
    if (!path.ok())
        return {std::nullopt, path.error};
    QFile file(*path.value);
    // A file that is already absent counts as cleared, so signing out twice succeeds.
    if (file.exists() && !file.remove())
        return failure<Done>(QStringLiteral("Failed to remove auth data file:"),
                             file.errorString());
    return {Done{}, {}};
}

void remove_abandoned_auth_files()
{
    const auto path = get_auth_file_path();
    if (path.ok())
        platform::removeAbandonedTemporaries(*path.value);
}

} // namespace orvalo::shell
