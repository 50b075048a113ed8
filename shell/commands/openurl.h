#pragma once

#include "platform/commandbridge.h"

#include <QString>

namespace orvalo::shell {

// Opens an https or mailto URL with the system's default program.
platform::CommandReply open_url(const QString &url);

} // namespace orvalo::shell
