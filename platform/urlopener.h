#pragma once

#include <QString>
#include <QUrl>

namespace orvalo::platform {

// Hands a URL to the desktop's default opener (xdg-open: browser, mail
// program) without waiting for it. Answers the error text, empty on success.
QString openWithSystem(const QUrl &url);

} // namespace orvalo::platform
