#pragma once

#include "ui/api/googlerecords.h"
#include "ui/state/windowservices.h"
#include "ui/store/googlecalendarfeed.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

class CalendarDataProvider;

// The Google calendars dialog's state: the linked account's calendars (the
// rows), which of them the user has chosen, and the fetch, the save, the
// connection and the unlinking it starts. Without a link it only connects.
class GoogleCalendarsForm : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvalo::ui::GoogleCalendarFeed *feed READ feed WRITE setFeed NOTIFY dependenciesChanged)
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY linkedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(bool disconnecting READ disconnecting NOTIFY disconnectingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int total READ total NOTIFY chosenChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY chosenChanged)
    Q_PROPERTY(bool allShownNote READ allShownNote NOTIFY chosenChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY chosenChanged)

public:
    enum Role {
        CalendarIdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        PrimaryRole,
        ChosenRole,
    };
    Q_ENUM(Role)

    explicit GoogleCalendarsForm(QObject *parent = nullptr);

    GoogleCalendarFeed *feed() const { return m_feed; }
    void setFeed(GoogleCalendarFeed *feed);
    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);

    bool linked() const;
    bool loading() const { return m_loading; }
    // The list came: an empty one means the account has no calendars.
    bool loaded() const { return m_loaded; }
    bool saving() const { return m_saving; }
    bool connecting() const { return m_connecting; }
    bool disconnecting() const { return m_disconnecting; }
    QString error() const { return m_error; }
    int total() const { return int(m_calendars.size()); }
    int chosenCount() const;
    QString countText() const { return countText(chosenCount(), total()); }
    // Nothing chosen shows every calendar: the dialog says so.
    bool allShownNote() const { return m_loaded && chosenCount() == 0; }
    bool canSave() const;
    // The chosen calendars, in the list's order.
    QStringList chosenIds() const;

    // "{n} de {total} selecionada", with "s" unless the total is exactly 1.
    static QString countText(int chosen, int total);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opened: with a link, its calendars are fetched, and again whenever
    // the link comes on while it is open.
    Q_INVOKABLE void open();
    // An answer still awaited when it closes changes nothing.
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void save();
    Q_INVOKABLE void connectGoogle();
    Q_INVOKABLE void disconnectGoogle();

    QCoro::Task<bool> load();
    QCoro::Task<bool> commit();
    QCoro::Task<void> unlink();

signals:
    void dependenciesChanged();
    void linkedChanged();
    void loadingChanged();
    void savingChanged();
    void connectingChanged();
    void disconnectingChanged();
    void errorChanged();
    void chosenChanged();
    // The selection is saved, or the link is gone: the dialog closes.
    void saved();
    void disconnected();

private:
    void watchStore();
    void linkChanged();
    QCoro::Task<void> startConnecting();
    void setLoading(bool loading, bool loaded);
    void setSaving(bool saving);
    void setConnecting(bool connecting);
    void setDisconnecting(bool disconnecting);
    void setError(const QString &error);
    void showCalendars(QList<GoogleCalendarEntry> calendars);
    void choose(const QSet<QString> &chosen);
    // A lost grant turns the link off in the store as well.
    void noticeLostLink(std::exception_ptr failure);

    QPointer<GoogleCalendarFeed> m_feed;
    QPointer<CalendarDataProvider> m_store;
    QPointer<WindowServices> m_services;
    QList<GoogleCalendarEntry> m_calendars;
    QSet<QString> m_chosen;
    bool m_open = false;
    bool m_linked = false;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_connecting = false;
    bool m_disconnecting = false;
    QString m_error;
    // Bumped by every open, close and fetch: an answer counts only for the
    // opening and the fetch it belongs to.
    quint64 m_generation = 0;
};

} // namespace orvalo::ui
