#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <optional>

namespace orvalo::platform {

// The persistent text key-value store shared by both windows. Values live in
// memory and are mirrored, atomically, in one JSON file of the user's data
// directory. Failures to read or write that file are ignored: readers get
// what is in memory, or nothing.
class LocalSettingsStore : public QObject
{
    Q_OBJECT
public:
    // The process-wide store, backed by the application's data directory.
    static LocalSettingsStore &instance();

    explicit LocalSettingsStore(QString filePath, QObject *parent = nullptr);

    std::optional<QString> item(const QString &key);
    // `origin` tells listeners which window wrote, so that only the others react.
    void setItem(const QString &key, const QString &value, const void *origin = nullptr);
    void removeItem(const QString &key, const void *origin = nullptr);

    QString filePath() const { return m_filePath; }

signals:
    // An absent value means the key was removed.
    void itemChanged(const QString &key, const std::optional<QString> &value, const void *origin);

private:
    void ensureLoaded();
    void persist(const QHash<QString, QString> &snapshot, quint64 generation);

    QString m_filePath;
    QMutex m_mutex;
    QMutex m_fileMutex;
    QHash<QString, QString> m_values;
    bool m_loaded = false;
    quint64 m_generation = 0;
    quint64 m_writtenGeneration = 0;
};

// One window's view of the store: writes are tagged with the window, and
// `changedElsewhere` reports only the other windows' changes, the way a web
// page's storage event does.
class LocalSettings : public QObject
{
    Q_OBJECT
public:
    explicit LocalSettings(LocalSettingsStore &store, QObject *parent = nullptr);

    std::optional<QString> item(const QString &key) const;
    QString value(const QString &key, const QString &fallback = {}) const;
    void setItem(const QString &key, const QString &value);
    void removeItem(const QString &key);

signals:
    void changedElsewhere(const QString &key);

private:
    LocalSettingsStore &m_store;
};

} // namespace orvalo::platform
