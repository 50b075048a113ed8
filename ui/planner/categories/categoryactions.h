#pragma once

#include "ui/api/planningrecords.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class PlanningCommands;

// The category edits every picker offers, each made at once and undone
// with its sentence when the service refuses it.
class CategoryActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
public:
    explicit CategoryActions(QObject *parent = nullptr);

    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);

    QCoro::Task<bool> commitColor(QString categoryId, QString paletteName);
    QCoro::Task<std::optional<Category>>
    commitCreate(QString name, std::optional<QString> paletteName, bool makeDefault);
    QCoro::Task<bool> commitDelete(QString categoryId);
    // Renames the category and the group of each of its tasks; answers the
    // failure's status (0 on success, -1 without an answer). Without
    // `message`, nothing is shown: the caller reports inline.
    QCoro::Task<int> rename(QString categoryId, QString name, QString message);
    QCoro::Task<bool> setDefault(QString categoryId, bool on);

    Q_INVOKABLE void setColor(const QString &categoryId, const QString &paletteName);
    Q_INVOKABLE void create(const QString &name, const QString &paletteName, bool makeDefault);
    Q_INVOKABLE void remove(const QString &categoryId);
    Q_INVOKABLE void renameFromPicker(const QString &categoryId, const QString &name);
    Q_INVOKABLE void toggleDefault(const QString &categoryId, bool on);

signals:
    void dependenciesChanged();

private:
    PlanningCommands *commands() const;

    QPointer<CalendarDataProvider> m_store;
    QPointer<WindowServices> m_services;
};

} // namespace orvalo::ui
