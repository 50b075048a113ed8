#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <functional>
#include <numeric>

namespace orvalo::ui {

// One of the store's collections as views see it. Every edit reaches the
// views as inserts, removes, moves and changes of single rows, so delegates
// and scroll positions survive reloads and edits.
class StoreListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// `Traits` gives the record's identity (`key`), its roles (`roleNames`) and
// the value of each role (`value`).
template <typename Record, typename Traits> class RecordListModel : public StoreListModel
{
public:
    using StoreListModel::StoreListModel;

    const QList<Record> &records() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return Traits::value(m_rows.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return Traits::roleNames(); }

    int indexOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (Traits::key(m_rows.at(i)) == key)
                return int(i);
        return -1;
    }

    void insert(int row, Record record)
    {
        beginInsertRows({}, row, row);
        m_rows.insert(row, std::move(record));
        endInsertRows();
        emit countChanged();
    }

    void append(Record record) { insert(int(m_rows.size()), std::move(record)); }

    Record takeAt(int row)
    {
        beginRemoveRows({}, row, row);
        Record taken = m_rows.takeAt(row);
        endRemoveRows();
        emit countChanged();
        return taken;
    }

    void clear()
    {
        if (m_rows.isEmpty())
            return;
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
        emit countChanged();
    }

    // Stores the record and tells the views about the roles whose value
    // differs.
    void replace(int row, Record record)
    {
        QList<int> changed;
        const QHash<int, QByteArray> roles = Traits::roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            if (Traits::value(m_rows.at(row), it.key()) != Traits::value(record, it.key()))
                changed.append(it.key());
        m_rows[row] = std::move(record);
        if (!changed.isEmpty()) {
            std::sort(changed.begin(), changed.end());
            emit dataChanged(index(row), index(row), changed);
        }
    }

    void move(int from, int to)
    {
        if (from == to)
            return;
        // Qt counts the destination before the move: one further when going down.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }

    // Makes the rows equal `records`, matching rows by identity: vanished
    // rows are removed, the rest moved into place and changed, new ones
    // inserted.
    void assign(const QList<Record> &records)
    {
        QHash<QString, int> wanted;
        for (const Record &record : records)
            ++wanted[Traits::key(record)];
        for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
            auto it = wanted.find(Traits::key(m_rows.at(row)));
            if (it == wanted.end() || it.value() == 0)
                takeAt(row);
            else
                --it.value();
        }
        for (int i = 0; i < records.size(); ++i) {
            const QString key = Traits::key(records.at(i));
            int found = -1;
            for (int row = i; row < m_rows.size(); ++row) {
                if (Traits::key(m_rows.at(row)) == key) {
                    found = row;
                    break;
                }
            }
            if (found < 0) {
                insert(i, records.at(i));
                continue;
            }
            move(found, i);
            replace(i, records.at(i));
        }
    }

    // Puts the rows in the order of `less` (stable), one move per row out
    // of place.
    void sort(const std::function<bool(const Record &, const Record &)> &less)
    {
        QList<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(m_rows.at(a), m_rows.at(b)); });
        // order[i] is the current row that belongs at i; follow it as rows move.
        QList<int> position = order;
        for (int i = 0; i < order.size(); ++i) {
            const int from = position.at(i);
            if (from != i) {
                move(from, i);
                for (int j = i + 1; j < position.size(); ++j)
                    if (position.at(j) >= i && position.at(j) < from)
                        ++position[j];
            }
        }
    }

private:
    QList<Record> m_rows;
};

} // namespace orvalo::ui
