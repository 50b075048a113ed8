/*
 * Keeps text settings in a hash that is filled from a JSON file on first use and written back
 * whole after each change. A change is made under m_mutex, which also yields a snapshot and a
 * generation number; the file write and the itemChanged signal come after that lock is released.
 * The file has its own lock, m_fileMutex, and the generation decides which snapshot may still be
 * written. LocalSettings passes its own address as the origin of a write and uses it to filter out
 * the signals it caused itself.
 */
#include "localsettings.h"

#include "atomicfile.h"
#include "config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "orvalo.settings")

namespace orvalo::platform {

LocalSettingsStore &LocalSettingsStore::instance()
{
    static LocalSettingsStore store(
        QDir(config::appDataDirectory()).filePath(QStringLiteral("local_settings.json")));
    return store;
}

LocalSettingsStore::LocalSettingsStore(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{}

// The caller must hold m_mutex, as this fills m_values without locking.
void LocalSettingsStore::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the file is opened, so a missing or unreadable file counts as an empty store and
    // is not tried again on each access.
    m_loaded = true;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().isString())
            m_values.insert(it.key(), it.value().toString());
    }
}

std::optional<QString> LocalSettingsStore::item(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    ensureLoaded();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void LocalSettingsStore::setItem(const QString &key, const QString &value, const void *origin)
{
    QHash<QString, QString> snapshot;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        ensureLoaded();
        const auto it = m_values.constFind(key);
        // Writing the value already held ends here: no file write, no new generation and no
        // signal.
        if (it != m_values.cend() && *it == value)
            return;
        m_values.insert(key, value);
        // The snapshot and its number must be taken under the same lock as the change, so that a
        // higher generation means a newer state.
        snapshot = m_values;
        generation = ++m_generation;
    }
    // m_mutex is free again by now, so readers don't wait for the disk, and a slot run directly by
    // the signal can call item() without locking the non-recursive mutex twice.
    persist(snapshot, generation);
    emit itemChanged(key, value, origin);
}

void LocalSettingsStore::removeItem(const QString &key, const void *origin)
{
    QHash<QString, QString> snapshot;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        ensureLoaded();
        // Removing an absent key changes nothing, so it is neither saved nor announced.
        if (!m_values.remove(key))
            return;
        snapshot = m_values;
        generation = ++m_generation;
    }
    persist(snapshot, generation);
    emit itemChanged(key, std::nullopt, origin);
}

void LocalSettingsStore::persist(const QHash<QString, QString> &snapshot, quint64 generation)
{
    // Threads can arrive here out of order. If generation 3 gets the lock first, generation 2 then
    // returns unwritten; nothing is lost, since snapshot 3 was copied from the map after change 2.
    QMutexLocker lock(&m_fileMutex);
    // A later change may already be on disk; never put an older state over it.
    if (generation <= m_writtenGeneration)
        return;
    QJsonObject json;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        json.insert(it.key(), it.value());
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const QString error =
        writeFileAtomically(m_filePath, QJsonDocument(json).toJson(QJsonDocument::Compact));
    if (!error.isEmpty())
        qCWarning(lcSettings) << "Could not save local settings:" << error;
    m_writtenGeneration = generation;
}

LocalSettings::LocalSettings(LocalSettingsStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
    connect(&m_store, &LocalSettingsStore::itemChanged, this,
            [this](const QString &key, const std::optional<QString> &, const void *origin) {
                // The origin is compared as an address and not dereferenced. A write made on the
                // store with the default null origin is therefore reported by every view.
                if (origin != this)
                    emit changedElsewhere(key);
            });
}

std::optional<QString> LocalSettings::item(const QString &key) const
{
    return m_store.item(key);
}

QString LocalSettings::value(const QString &key, const QString &fallback) const
{
    return m_store.item(key).value_or(fallback);
}

void LocalSettings::setItem(const QString &key, const QString &value)
{
    m_store.setItem(key, value, this);
}

void LocalSettings::removeItem(const QString &key)
{
    m_store.removeItem(key, this);
}

} // namespace orvalo::platform
