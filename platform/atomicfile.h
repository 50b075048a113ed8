#pragma once

#include <QByteArray>
#include <QString>

namespace orvalo::platform {

// Replaces `path` with `data` so that readers see either the old or the new
// content, never a mix: a temporary file in the same directory, private to
// the owner from its creation, flushed to disk and renamed over the target.
// Returns an empty string on success, else the reason.
QString writeFileAtomically(const QString &path, const QByteArray &data);

} // namespace orvalo::platform
