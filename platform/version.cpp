#include "buildconfig.h"
#include "config.h"

namespace orvalo::config {

// Alone in its file: a program that links its own definition (the end-to-end
// walk's "next release") takes the place of this one.
QString version()
{
    return QString::fromUtf8(buildconfig::version);
}

} // namespace orvalo::config
