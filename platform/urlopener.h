#pragma once

#include <QString>
#include <QUrl>

namespace orvalo::platform {

// Hands a URL to the desktop's default opener (xdg-open: browser, mail
// program), waiting a moment for it to say whether it found a program for the
// link. Answers the error text, empty on success. Blocks for up to 3 s: call
// it off the user interface's thread.
QString openWithSystem(const QUrl &url);

} // namespace orvalo::platform
