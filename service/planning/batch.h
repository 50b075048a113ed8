#pragma once

#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/fields.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

// Most records one batch request may name.
inline constexpr int kMaxBatch = 500;

// The "ids" of a batch request.
inline QStringList readBatchIds(Fields &fields)
{
    return fields.uuidList(QStringLiteral("ids"), Fields::Required, kMaxBatch).valueOr({});
}

// Removes every record named, all or none: one id that is not the user's undoes
// the whole batch with 404 (`notFound` names the id as %1).
template <typename Remove>
void removeAllOrNone(Database &db, const QString &userId, QStringList ids, Remove remove,
                     wire::Reply notFound)
{
    ids.removeDuplicates();
    Transaction transaction(db);
    for (const QString &id : ids) {
        if (!remove(db, userId, id))
            throw wire::error(notFound, id);
    }
    transaction.commit();
}

// One record of an "updates" list: its identity and the fields to change.
template <typename Input> struct Update
{
    QString id;
    Input input;
};

// The "updates" list, each item read by `read(Fields &)` after its "id".
template <typename Read> auto readUpdates(Fields &fields, Read read)
{
    using Input = std::invoke_result_t<Read, Fields &>;
    return fields.objects(QStringLiteral("updates"), Fields::Required, kMaxBatch,
                          [&](Fields &item, qsizetype) {
                              const auto id = item.uuid(QStringLiteral("id"), Fields::Required);
                              return Update<Input>{id.valueOr(QString()), read(item)};
                          });
}

// Applies every update in one transaction, all or none; the identities in order.
template <typename Input, typename Apply>
QStringList applyAll(Database &db, const QString &userId, const QList<Update<Input>> &updates,
                     Apply apply)
{
    Transaction transaction(db);
    QStringList ids;
    for (const Update<Input> &update : updates) {
        apply(db, userId, update.id, update.input);
        ids << update.id;
    }
    transaction.commit();
    return ids;
}

} // namespace orvalo::service::planning
