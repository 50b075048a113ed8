#pragma once

namespace orvalo::service::wire {

// Records read one at a time, so that a long list is written out as it is read:
// each record is valid until the next one is asked for, and may borrow its texts
// from the row it was read from.
template <typename Record> class RecordCursor
{
public:
    virtual ~RecordCursor() = default;
    // The next record; null after the last.
    virtual const Record *next() = 0;
};

} // namespace orvalo::service::wire
