#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvalo::service {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    // Lower case, as the client sent it ("audio/webm;codecs=opus"); empty when absent.
    QString contentType;
    QString fileName;
    QByteArray body;
};

// A multipart/form-data body read as far as it is well formed: the parts before
// the closing delimiter, or before the first part that breaks off.
struct FormData
{
    enum class Status { Ok, NotFormData, NoBoundary };
    Status status = Status::Ok;
    QList<FormPart> parts;

    // The first part named `name`, or null.
    const FormPart *part(const QByteArray &name) const;
};

FormData parseFormData(const QByteArray &contentType, const QByteArray &body);

} // namespace orvalo::service
