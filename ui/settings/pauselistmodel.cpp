/*
 * Keeps an editable list of pauses for QML views and tells them of each change. reset() swaps the
 * whole list, add() and remove() announce single rows, and the setters write one field and report
 * just its role through changed(). Nothing here reaches the service; SettingsForm reads the result
 * through pauses().
 */
#include "ui/settings/pauselistmodel.h"

namespace orvalo::ui {

int PauseListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_pauses.size());
}

QVariant PauseListModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows, so only the upper end needs a test.
    if (!index.isValid() || index.row() >= m_pauses.size())
        return {};
    const Pause &pause = m_pauses[index.row()];
    switch (role) {
    case NameRole:
        return pause.name;
    case StartRole:
        return pause.startTime;
    case EndRole:
        return pause.endTime;
    case DaysRole:
        return QVariant::fromValue(pause.daysOfWeek);
    default:
        return {};
    }
}

QHash<int, QByteArray> PauseListModel::roleNames() const
{
    return {{NameRole, "name"},
            {StartRole, "startTime"},
            {EndRole, "endTime"},
            {DaysRole, "daysOfWeek"}};
}

void PauseListModel::reset(QList<Pause> pauses)
{
    beginResetModel();
    m_pauses = std::move(pauses);
    endResetModel();
}

void PauseListModel::add()
{
    // The new row's index is the size before the append: with three pauses, first and last are
    // both 3.
    beginInsertRows({}, int(m_pauses.size()), int(m_pauses.size()));
    // The empty id makes SettingsForm create this pause when saving.
    m_pauses.append({QString(), QString(), QStringLiteral("14:00"), QStringLiteral("14:30"), {}});
    endInsertRows();
}

void PauseListModel::remove(int row)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    beginRemoveRows({}, row, row);
    m_pauses.removeAt(row);
    endRemoveRows();
}

void PauseListModel::changed(int row, int role)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
}

void PauseListModel::setName(int row, const QString &name)
{
    // An unchanged name sends no signal; the other setters report even an equal value.
    if (row < 0 || row >= m_pauses.size() || m_pauses[row].name == name)
        return;
    m_pauses[row].name = name;
    changed(row, NameRole);
}

void PauseListModel::setStart(int row, const QString &time)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].startTime = time;
    changed(row, StartRole);
}

void PauseListModel::setEnd(int row, const QString &time)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].endTime = time;
    changed(row, EndRole);
}

void PauseListModel::setDays(int row, const QVariantList &days)
{
    QList<int> list;
    for (const QVariant &day : days)
        list.append(day.toInt());
    setDays(row, list);
}

void PauseListModel::setDays(int row, const QList<int> &days)
{
    if (row < 0 || row >= m_pauses.size())
        return;
    m_pauses[row].daysOfWeek = days;
    changed(row, DaysRole);
}

} // namespace orvalo::ui
