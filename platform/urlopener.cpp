#include "urlopener.h"

#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace orvalo::platform {

namespace {

// xdg-open answers at once when it hands the link to a desktop's opener, and
// fails at once when it finds nothing to open it with; with a plain browser it
// may stay for as long as the browser runs.
constexpr auto kAnswerWithin = std::chrono::seconds(3);

} // namespace

QString openWithSystem(const QUrl &url)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return QStringLiteral("xdg-open not found");
    const QByteArray path = program.toLocal8Bit();
    const QByteArray target = url.toString(QUrl::FullyEncoded).toUtf8();
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(target.constData()),
                    nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the opener outlives the app if it must.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return QString::fromLocal8Bit(strerror(spawned));

    const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return {};
            return WIFEXITED(status) ? QStringLiteral("xdg-open could not open it (exit %1)")
                                           .arg(WEXITSTATUS(status))
                                     : QStringLiteral("xdg-open ended abnormally");
        }
        if (done < 0 && errno != EINTR)
            return QString::fromLocal8Bit(strerror(errno));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: it is showing the link. Someone must collect it when it ends.
    std::thread([pid] {
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);
    }).detach();
    return {};
}

} // namespace orvalo::platform
