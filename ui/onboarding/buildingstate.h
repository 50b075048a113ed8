#pragma once

#include "ui/onboarding/buildingrows.h"
#include "ui/onboarding/onboardinganswers.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/storelistmodel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

// A line of the built day: a day's heading or one of its tasks.
struct BuildingEntry
{
    bool heading = false;
    QString text;    // the heading, or the task's title
    QString details; // of a task
    QColor color;
    int order = 0; // among the tasks, for their staggered entrance
};

struct BuildingEntryTraits
{
    static QString key(const BuildingEntry &entry);
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const BuildingEntry &entry, int role);
};

class BuildingEntryModel : public RecordListModel<BuildingEntry, BuildingEntryTraits>
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { HeadingRole = Qt::UserRole + 1, TextRole, DetailsRole, ColorRole, OrderRole };
    using RecordListModel::RecordListModel;

    static QList<BuildingEntry> entries(const QList<building::Group> &groups);
};

// The first day as the store holds it after the brain dump: it waits for
// the store to settle, then freezes the rows and shows them; entering the
// day hands the chosen day to the calendar and completes the onboarding.
class BuildingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::OnboardingAnswers *answers READ answers WRITE setAnswers NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(QString loaderText READ loaderText NOTIFY rowsChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY revealedChanged)
    Q_PROPERTY(orvalo::ui::BuildingEntryModel *entries READ entries CONSTANT)
    Q_PROPERTY(bool finishing READ finishing NOTIFY finishingChanged)

public:
    static constexpr int kShortestMs = 1900;
    static constexpr int kSettleMs = 700;
    static constexpr int kLongestMs = 5000;
    static inline const QString kFinishFailed = QStringLiteral("Erro ao concluir a configuração.");

    explicit BuildingState(QObject *parent = nullptr);

    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    OnboardingAnswers *answers() const { return m_answers; }
    void setAnswers(OnboardingAnswers *answers);

    QString loaderText() const { return building::loaderText(int(m_rows.size())); }
    bool revealed() const { return m_revealed; }
    int taskCount() const { return int(m_frozen.size()); }
    BuildingEntryModel *entries() { return &m_entries; }
    bool finishing() const { return m_finishing; }
    const QList<building::Row> &frozenRows() const { return m_frozen; }

    // Tests fix the day and shorten the waits.
    void setToday(const QDate &today) { m_today = today; }
    void setTimings(int shortestMs, int settleMs, int longestMs);

    // The step is on screen: the waits count from now.
    Q_INVOKABLE void start();
    Q_INVOKABLE void enterDay();
    QCoro::Task<QString> finish();

signals:
    void dependenciesChanged();
    void rowsChanged();
    void revealedChanged();
    void finishingChanged();
    // The outcome of enterDay: empty on success.
    void finished(const QString &error);

private:
    void refreshRows();
    void reveal();
    void setFinishing(bool finishing);
    QDate today() const { return m_today.value_or(QDate::currentDate()); }

    QPointer<WindowServices> m_services;
    QPointer<CalendarDataProvider> m_store;
    QPointer<OnboardingAnswers> m_answers;
    QList<QMetaObject::Connection> m_storeWatch;
    QList<building::Row> m_rows;
    QList<building::Row> m_frozen;
    BuildingEntryModel m_entries;
    QElapsedTimer m_shown;
    QTimer m_settle;
    QTimer m_longest;
    int m_shortestMs = kShortestMs;
    int m_settleMs = kSettleMs;
    bool m_started = false;
    bool m_revealed = false;
    bool m_finishing = false;
    std::optional<QDate> m_today;
};

} // namespace orvalo::ui
