#pragma once

#include "service/http/router.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/fields.h"

namespace orvalo::service {

// Most records one batch request may name.
inline constexpr int kMaxBatch = 500;

// Removes every record named in the body's "ids" list, all or none: one id
// that is not the user's undoes the whole batch with 404 (`notFound` takes
// the id as %1).
template <typename Remove>
Response deleteBatch(Database &db, Request &request, Remove remove, const QString &notFound)
{
    Fields fields(request.object());
    const auto ids = fields.uuidList(QStringLiteral("ids"), Fields::Required, kMaxBatch);
    fields.check();
    QStringList unique = *ids.value;
    unique.removeDuplicates();
    Transaction transaction(db);
    for (const QString &id : unique) {
        if (!remove(db, request.userId, id))
            throw DomainError::notFound(notFound.arg(id));
    }
    transaction.commit();
    return Response::noContent();
}

} // namespace orvalo::service
