#pragma once

#include <QByteArrayView>

namespace orvalo::service {

// The rows of a query, read column by column as the database holds them: text as
// its UTF-8 bytes, numbers as numbers. Long lists go through here; on SQLite it
// reads the statement directly, where Qt's driver turned every text into UTF-16
// and back, which cost most of the time of a list of a thousand tasks.
class Rows
{
public:
    virtual ~Rows() = default;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // Valid until next() or the end of the rows.
    virtual QByteArrayView text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
};

} // namespace orvalo::service
