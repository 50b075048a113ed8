#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orvalo::service::wire {

// The page a browser shows at the end of a flow that the app started there: a
// card with a mark, a heading and a few lines, in the app's dark look.
struct OutcomePage
{
    bool success = false;
    QString heading;
    QStringList lines;
};

// Plain HTML without scripts, forms, links or anything fetched.
QByteArray outcomePageHtml(const OutcomePage &page);
// The headers that hold such a page to that: a policy that allows its one style
// sheet and nothing else, and no referrer (its address carried a code).
QList<QPair<QByteArray, QByteArray>> outcomePageHeaders();

} // namespace orvalo::service::wire
