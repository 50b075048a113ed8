/*
 * Splits a multipart/form-data body into its parts, each with name, type, file name and content.
 * parseFormData() takes the boundary from the content type, then walks from delimiter to
 * delimiter, copying what lies between. It stops at the closing delimiter or at the first
 * malformed part and keeps the parts read before it.
 */
#include "service/http/multipart.h"

namespace orvalo::service {

// A parameter of a header value: `boundary` of "multipart/form-data; boundary=x".
static QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &piece : header.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        // The parameter must start the piece, so "name" does not match "filename=". The name
        // passed in has to be lower case, as the piece is lowered for the comparison; the value
        // keeps its case.
        if (trimmed.toLower().startsWith(name + '=')) {
            QByteArray value = trimmed.mid(name.size() + 1);
            // The size check keeps a single quote mark from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Header lines hold text: a control byte other than a tab, or a line end that is
// not CRLF, would go on into the headers of whatever the part is copied into (the
// voice note's type reaches the transcription backend).
static bool isHeaderText(QByteArrayView block)
{
    for (qsizetype i = 0; i < block.size(); ++i) {
        // Unsigned, so that bytes of UTF-8 text from 0x80 up are not negative and taken for
        // control bytes.
        const auto u = static_cast<unsigned char>(block.at(i));
        if (u == '\r' && i + 1 < block.size() && block.at(i + 1) == '\n')
            ++i;
        else if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Returns the first part of that name, or null. The pointer leads into parts and is valid only
// while that list is unchanged.
const FormPart *FormData::part(const QByteArray &name) const
{
    for (const FormPart &candidate : parts) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

FormData parseFormData(const QByteArray &contentType, const QByteArray &body)
{
    FormData form;
    if (!contentType.toLower().startsWith("multipart/form-data")) {
        form.status = FormData::Status::NotFormData;
        return form;
    }
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200) {
        form.status = FormData::Status::NoBoundary;
        return form;
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        // Two dashes right after the delimiter mark the end of the form.
        if (body.mid(start, 2) == "--")
            break;
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        if (headersEnd < 0)
            break;
        // The CRLF before a delimiter belongs to the delimiter, not to the content. With boundary
        // x, "--x", CRLF, "H", an empty line, "abc", CRLF and "--x--" give headersEnd 6 and next
        // 13, so the content is 13 - 6 - 4 = 3 bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        const QByteArray headers = body.mid(start, headersEnd - start);
        if (!isHeaderText(headers))
            break;
        QByteArray disposition;
        QByteArray type;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed() removes
        // from the value.
        for (const QByteArray &line : headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                type = line.mid(colon + 1).trimmed();
        }
        form.parts.append({headerParameter(disposition, "name"), QString::fromUtf8(type).toLower(),
                           QString::fromUtf8(headerParameter(disposition, "filename")),
                           body.mid(headersEnd + 4, next - headersEnd - 4)});
        // Skips the CRLF so that at points to the dashes of the next delimiter, as the top of the
        // loop expects.
        at = next + 2;
    }
    return form;
}

} // namespace orvalo::service
