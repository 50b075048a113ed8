// The app as its next release: the same program, one patch version higher.
// Linked before the platform library, this definition is the one the
// program uses (the library's own is alone in its file, so it is left out).
#include "platform/config.h"

namespace orvalo::config {

QString version()
{
    return QStringLiteral(ORVALO_NEXT_VERSION);
}

} // namespace orvalo::config
