// Installs a package the way the update facility does and, when told to,
// dies by SIGKILL the moment a given step is complete: the installer test
// runs it once for every step and looks at what is left.
//
// Usage: updateinstallhelper ROOT PACKAGE VERSION RUNNING [STEP [NTH]]
#include "platform/updatefacility.h"
#include "platform/updateinstall.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace orvalo::platform;

namespace {
const char *nameOf(InstallStep step)
{
    switch (step) {
    case InstallStep::Prepared:
        return "Prepared";
    case InstallStep::FileWritten:
        return "FileWritten";
    case InstallStep::Unpacked:
        return "Unpacked";
    case InstallStep::Synced:
        return "Synced";
    case InstallStep::Placed:
        return "Placed";
    case InstallStep::LinkMade:
        return "LinkMade";
    case InstallStep::Switched:
        return "Switched";
    case InstallStep::Cleaned:
        return "Cleaned";
    }
    return "";
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr,
                     "usage: updateinstallhelper ROOT PACKAGE VERSION RUNNING [STEP [NTH]]\n");
        return 64;
    }
    const QString killAt = args.value(5);
    const int nth = args.value(6, QStringLiteral("1")).toInt();
    int seen = 0;
    try {
        installPackage(InstallPlace(args[1]), args[2], args[3], args[4], [&](InstallStep step) {
            std::printf("%s\n", nameOf(step));
            std::fflush(stdout);
            if (killAt == QLatin1String(nameOf(step)) && ++seen == nth)
                ::kill(::getpid(), SIGKILL);
        });
    } catch (const UpdateError &error) {
        std::printf("failed: %s | %s\n", error.message().toUtf8().constData(),
                    error.detail().toUtf8().constData());
        return 2;
    }
    std::printf("installed\n");
    return 0;
}
