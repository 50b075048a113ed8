#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace orvalo::platform {

// The release manifest ("latest.json") read for one target, e.g.
// {"version": "0.1.19", "notes": "…", "pub_date": "2025-01-20T12:00:00Z",
//  "platforms": {"linux-x86_64": {"url": "https://…", "signature": "…"}}}.
// `size` (bytes) in the target's entry is ours and optional.
struct ReleaseManifest
{
    QString version;
    QString notes;
    // Invalid when the manifest has none.
    QDateTime pubDate;
    QUrl url;
    QByteArray signature;
    qint64 size = -1;

    // Throws UpdateError when the manifest is not JSON, lacks a semantic
    // version, has an invalid `pub_date`, has no entry for `target` or an
    // entry without `url` or `signature`, or names a package over plain http
    // outside this machine. A relative `url` is read against `manifestUrl`,
    // so that a release folder can move whole.
    static ReleaseManifest read(const QByteArray &json, const QString &target,
                                const QUrl &manifestUrl = {});
};

// An RFC 3339 date-time ("2025-01-20T12:00:00Z", "2025-01-20T09:00:00.5-03:00");
// invalid for anything else, including dates that do not exist.
QDateTime parseRfc3339(const QString &text);

} // namespace orvalo::platform
