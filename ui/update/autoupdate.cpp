/*
 * Carries an update from the check through download and installation to the restart, and keeps the
 * notice that tells the user about it. The coroutine useAutoUpdate() does the work and reports
 * each step to an AutoUpdate object, whose setters all go through set(), which emits signals only
 * for what has changed. The flow starts in the constructor when both facilities are given, and it
 * holds the notice weakly, so it can outlive it. A failure on the way ends in the error state,
 * with its own fallback message for the restart.
 */
#include "ui/update/autoupdate.h"

#include <QLoggingCategory>
#include <QPointer>
#include <cmath>

Q_LOGGING_CATEGORY(lcAutoUpdate, "orvalo.update.flow")

namespace orvalo::ui {
namespace {

const QString kFlowFailed = QStringLiteral("Falha ao atualizar");
const QString kRelaunchFailed = QStringLiteral(
    "Atualização instalada, mas falha ao reiniciar — feche e abra o app manualmente.");

// The facility's sentence when it has one; the fallback otherwise, and for
// anything else thrown (whose words are not meant for the user).
QString messageOf(std::exception_ptr error, const QString &fallback, QString *logged)
{
    // Rethrown so that the handlers can tell the types apart. The return value is what the user
    // reads, while `logged`, which must not be null, receives the technical text: the detail if
    // there is one, otherwise the message.
    try {
        std::rethrow_exception(error);
    } catch (const platform::UpdateError &e) {
        *logged = e.detail().isEmpty() ? e.message() : e.detail();
        return e.message().isEmpty() ? fallback : e.message();
    } catch (const std::exception &e) {
        *logged = QString::fromLocal8Bit(e.what());
    } catch (...) {
        *logged = QStringLiteral("unknown error");
    }
    return fallback;
}

} // namespace

int downloadProgress(qint64 received, qint64 total)
{
    // -1 stands for an unknown size, and title() then leaves out the percentage. Otherwise 1500000
    // of 4000000 bytes is 37.5, which rounds to 38.
    if (total <= 0)
        return -1;
    return static_cast<int>(std::lround(static_cast<double>(received) / total * 100.0));
}

AutoUpdate::AutoUpdate(platform::UpdateFacility *updates, platform::ProcessFacility *process,
                       QObject *parent)
    : QObject(parent)
{
    // The returned task is dropped, yet the coroutine runs on. It keeps references to both
    // facilities, so they have to live until it ends.
    if (updates && process)
        useAutoUpdate(this, *updates, *process);
}

AutoUpdate::~AutoUpdate() = default;

QString AutoUpdate::title() const
{
    switch (m_state) {
    case State::Downloading:
        return m_progress >= 0 ? QStringLiteral("Atualizando %1%").arg(m_progress)
                               : QStringLiteral("Atualizando…");
    case State::Ready:
        return QStringLiteral("Reiniciando…");
    case State::Error:
        return QStringLiteral("Falha na atualização");
    case State::Idle:
        break;
    }
    return {};
}

QString AutoUpdate::detail() const
{
    switch (m_state) {
    case State::Downloading:
        return QStringLiteral("Orvalo v") + m_version;
    case State::Ready:
        return QStringLiteral("Carregando a v") + m_version;
    case State::Error:
        return m_message;
    case State::Idle:
        break;
    }
    return {};
}

void AutoUpdate::dismiss()
{
    // Only an error can be dismissed, and a second call emits nothing.
    if (m_state != State::Error || m_dismissed)
        return;
    m_dismissed = true;
    emit shownChanged();
}

double AutoUpdate::pulseOpacity(int elapsedMs)
{
    // The double modulo brings negative times into the period as well. The opacity falls in a
    // straight line from 1 to 0.5 at half the period and climbs back: a quarter of the way in, it
    // is 0.75.
    const double phase = double(((elapsedMs % kPulseMs) + kPulseMs) % kPulseMs) / kPulseMs;
    const double towardsHalf = phase < 0.5 ? phase * 2 : 2 - phase * 2;
    return 1.0 - 0.5 * towardsHalf;
}

void AutoUpdate::setDownloading(const QString &version, int progress)
{
    set(State::Downloading, version, progress, {});
}

// The progress keeps its last value, which title() does not show in this state.
void AutoUpdate::setReady(const QString &version)
{
    set(State::Ready, version, m_progress, {});
}

void AutoUpdate::setError(const QString &message)
{
    set(State::Error, m_version, m_progress, message);
}

void AutoUpdate::set(State state, const QString &version, int progress, const QString &message)
{
    // The derived values are taken before any field changes, and signals wait until all fields are
    // set, so a listener never sees a half-made state. Going from 41 to 42 % emits
    // progressChanged() and titleChanged() but not detailChanged(), since the detail shows only
    // the version.
    const bool wasShown = shown();
    const QString oldTitle = title();
    const QString oldDetail = detail();
    const bool stateChange = std::exchange(m_state, state) != state;
    const bool versionChange = std::exchange(m_version, version) != version;
    const bool progressChange = std::exchange(m_progress, progress) != progress;
    const bool messageChange = std::exchange(m_message, message) != message;
    if (stateChange)
        emit stateChanged();
    if (versionChange)
        emit versionChanged();
    if (progressChange)
        emit progressChanged();
    if (messageChange)
        emit messageChanged();
    if (shown() != wasShown)
        emit shownChanged();
    if (title() != oldTitle)
        emit titleChanged();
    if (detail() != oldDetail)
        emit detailChanged();
}

QCoro::Task<> useAutoUpdate(QPointer<AutoUpdate> notice, platform::UpdateFacility &updates,
                            platform::ProcessFacility &process)
{
    std::exception_ptr failure;
    try {
        qCInfo(lcAutoUpdate) << "[useAutoUpdate] checking for update…";
        auto checking = updates.check();
        const std::optional<platform::AvailableUpdate> update = co_await checking;
        // If the notice has gone by now, nothing is downloaded.
        if (!update || !notice)
            co_return;
        qCInfo(lcAutoUpdate).noquote() << "[useAutoUpdate] update available:" << update->version
                                       << "current:" << update->currentVersion;
        const QString version = update->version;
        notice->setDownloading(version, 0);

        // The event callback refers to these two by reference. They live in the coroutine's frame,
        // so the callback must not be called once the installation has ended.
        qint64 total = 0;
        qint64 received = 0;
        std::function<void(const platform::UpdateEvent &)> onEvent =
            [notice, version, &total, &received](const platform::UpdateEvent &event) {
                using Kind = platform::UpdateEvent::Kind;
                switch (event.kind) {
                case Kind::Started:
                    // Without a length the total stays 0, and the notice shows no percentage.
                    total = event.contentLength.value_or(0);
                    break;
                case Kind::Progress:
                    // Events carry the size of one chunk, not the sum so far, so it is added up
                    // here.
                    received += event.chunkLength;
                    if (notice)
                        notice->setDownloading(version, downloadProgress(received, total));
                    break;
                case Kind::Finished:
                    if (notice)
                        notice->setReady(version);
                    break;
                }
            };
        platform::AvailableUpdate wanted = *update;
        auto installing = updates.downloadAndInstall(std::move(wanted), std::move(onEvent));
        co_await installing;
        // Without a notice the flow stops here: the update is installed, but the app is not
        // restarted.
        if (!notice)
            co_return;
        // Covers an installation that sends no Finished event; after one, set() finds nothing
        // changed and stays silent.
        notice->setReady(version);
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures of the check, the download and the installation all end here, before any restart.
    if (failure) {
        QString logged;
        const QString message = messageOf(failure, kFlowFailed, &logged);
        qCWarning(lcAutoUpdate).noquote() << "[useAutoUpdate] update flow failed:" << logged;
        if (notice)
            notice->setError(message);
        co_return;
    }

    // Kept apart from the first block because the update is already installed at this point, so
    // the fallback asks the user to reopen the app by hand.
    try {
        auto restarting = process.restart();
        co_await restarting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString logged;
        const QString message = messageOf(failure, kRelaunchFailed, &logged);
        qCWarning(lcAutoUpdate).noquote() << "[useAutoUpdate] relaunch failed:" << logged;
        if (notice)
            notice->setError(message);
    }
}

} // namespace orvalo::ui
