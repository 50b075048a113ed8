#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The pauses being edited: name, start, end and weekdays of each, and the
// identity of those that came from the service.
class PauseListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the screens that edit pauses")
public:
    struct Pause
    {
        QString id; // empty for a pause not yet on the service
        QString name;
        QString startTime;
        QString endTime;
        QList<int> daysOfWeek;
    };
    enum Role { NameRole = Qt::UserRole + 1, StartRole, EndRole, DaysRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Pause> &pauses() const { return m_pauses; }
    void reset(QList<Pause> pauses);

    Q_INVOKABLE void add();
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void setName(int row, const QString &name);
    Q_INVOKABLE void setStart(int row, const QString &time);
    Q_INVOKABLE void setEnd(int row, const QString &time);
    void setDays(int row, const QList<int> &days);
    // From the views, where weekday lists are JavaScript arrays.
    Q_INVOKABLE void setDays(int row, const QVariantList &days);

private:
    void changed(int row, int role);

    QList<Pause> m_pauses;
};

} // namespace orvalo::ui
