#pragma once

#include "ui/api/planningrecords.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class PlanningCommands;
class WindowServices;

// The category edits every picker offers, each made at once and undone
// with its sentence when the service refuses it. It takes its window's
// commands when it is made.
class CategoryActions : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    // Made by QML, which hands over the window in classBegin().
    explicit CategoryActions(QObject *parent = nullptr);
    explicit CategoryActions(WindowServices &window, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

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

private:
    PlanningCommands *m_commands = nullptr;
};

} // namespace orvalo::ui
