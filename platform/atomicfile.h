#pragma once

#include <QByteArray>
#include <QString>

namespace orvalo::platform {

// Replaces `path` with `data` so that readers see either the old or the new
// content, never a mix: a temporary file in the same directory, private to
// the owner from its creation, flushed to disk and renamed over the target.
// Returns an empty string on success, else the reason.
QString writeFileAtomically(const QString &path, const QByteArray &data);

// Deletes the temporary files that writers of `path` left behind when they died
// mid-write (they may hold the very data `path` protects), and nothing else:
// only our own naming, only files of this user that no live writer holds.
// Returns how many were removed.
int removeAbandonedTemporaries(const QString &path);

} // namespace orvalo::platform
