/*
 * A flat list model of notices, oldest first. Both show methods go through add, which makes room,
 * appends a row and starts that notice's timer; expiry and clicks both end in dismiss, and every
 * removal passes through removeAt.
 */
#include "toastprovider.h"

#include <QTimer>

namespace orvalo::ui {

ToastProvider::ToastProvider(QObject *parent) : QAbstractListModel(parent) {}

int ToastProvider::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_notices.size());
}

QVariant ToastProvider::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_notices.size())
        return {};
    const Notice &notice = m_notices[index.row()];
    switch (role) {
    case IdRole:
        return notice.id;
    case KindRole:
        return QVariant::fromValue(notice.kind);
    case MessageRole:
        return notice.message;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastProvider::roleNames() const
{
    return {{IdRole, "noticeId"}, {KindRole, "kind"}, {MessageRole, "message"}};
}

void ToastProvider::showError(const QString &message)
{
    add(Kind::Error, message);
}

void ToastProvider::showSuccess(const QString &message)
{
    add(Kind::Success, message);
}

void ToastProvider::add(Kind kind, const QString &message)
{
    // Keep the two most recent ones and add the new one.
    while (m_notices.size() >= kMaxShown)
        removeAt(0);
    const int id = m_nextId++;
    auto *expiry = new QTimer(this);
    expiry->setSingleShot(true);
    // The timer remembers the id and not the row, because rows shift when an older notice goes.
    connect(expiry, &QTimer::timeout, this, [this, id] { dismiss(id); });
    beginInsertRows({}, int(m_notices.size()), int(m_notices.size()));
    m_notices.append({id, kind, message, expiry});
    endInsertRows();
    expiry->start(kLifetimeMs);
}

// An id that is no longer listed is ignored, as when a click pushes out a notice twice.
void ToastProvider::dismiss(int id)
{
    for (int row = 0; row < m_notices.size(); ++row) {
        if (m_notices[row].id == id) {
            removeAt(row);
            return;
        }
    }
}

void ToastProvider::removeAt(int row)
{
    beginRemoveRows({}, row, row);
    Notice notice = m_notices.takeAt(row);
    endRemoveRows();
    // This may run inside the timer's own timeout signal, where deleting it directly would destroy
    // the sender. A pending timer that still fires finds no such id.
    notice.expiry->deleteLater();
}

} // namespace orvalo::ui
