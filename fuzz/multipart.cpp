// The multipart reader over a Content-Type value and a body: the input's first
// line is the value (as the request parser hands it on: no control bytes but
// tabs), the rest the body. Its parts are pieces of the body, carry no bytes that
// could break a header they are copied into (the voice note's type goes on to
// the transcription backend), and parts written out again read back the same.
#include "service/http/multipart.h"

#include "fuzzcheck.h"

using orvalo::fuzz::shown;
using orvalo::service::FormData;
using orvalo::service::FormPart;
using orvalo::service::parseFormData;

namespace {

bool hasControls(QByteArrayView text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return true;
    }
    return false;
}

QString describe(const FormData &form)
{
    QString text = QStringLiteral("status %1\n").arg(int(form.status));
    for (const FormPart &part : form.parts)
        text += QStringLiteral("  name %1 type %2 file %3 body %4\n")
                    .arg(shown(part.name), shown(part.contentType.toUtf8()),
                         shown(part.fileName.toUtf8()), shown(part.body));
    return text;
}

bool sameParts(const FormData &a, const FormData &b)
{
    if (a.parts.size() != b.parts.size())
        return false;
    for (qsizetype i = 0; i < a.parts.size(); ++i) {
        const FormPart &x = a.parts.at(i);
        const FormPart &y = b.parts.at(i);
        if (x.name != y.name || x.contentType != y.contentType || x.fileName != y.fileName ||
            x.body != y.body)
            return false;
    }
    return true;
}

// The parts as a client would send them, under a boundary none of them holds.
QByteArray written(const FormData &form, QByteArray *contentType)
{
    QByteArray boundary = "orvalo";
    auto occurs = [&form](const QByteArray &delimiter) {
        for (const FormPart &part : form.parts) {
            if (part.body.contains(delimiter) || part.name.contains(delimiter) ||
                part.fileName.toUtf8().contains(delimiter) ||
                part.contentType.toUtf8().contains(delimiter))
                return true;
        }
        return false;
    };
    for (int i = 0; occurs("--" + boundary); ++i)
        boundary = "orvalo" + QByteArray::number(i);
    *contentType = "multipart/form-data; boundary=" + boundary;
    QByteArray body;
    for (const FormPart &part : form.parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + part.fileName.toUtf8() + '"';
        if (!part.contentType.isEmpty())
            body += "\r\nContent-Type: " + part.contentType.toUtf8();
        body += "\r\n\r\n" + part.body + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const qsizetype lineEnd = data.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? data : data.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : data.mid(lineEnd + 1);
    if (hasControls(contentType))
        return 0;

    const FormData form = parseFormData(contentType, body);
    if (form.status != FormData::Status::Ok)
        FUZZ_CHECK(form.parts.isEmpty(), describe(form));
    for (const FormPart &part : form.parts) {
        FUZZ_CHECK(body.contains(part.body), describe(form));
        FUZZ_CHECK(!hasControls(part.name) && !hasControls(part.contentType.toUtf8()) &&
                       !hasControls(part.fileName.toUtf8()),
                   describe(form));
        FUZZ_CHECK(part.contentType == part.contentType.toLower(), describe(form));
    }
    if (form.parts.isEmpty())
        return 0;

    QByteArray writtenType;
    const QByteArray writtenBody = written(form, &writtenType);
    const FormData again = parseFormData(writtenType, writtenBody);
    FUZZ_CHECK(again.status == FormData::Status::Ok && sameParts(form, again),
               QStringLiteral("written again as %1 with %2 the parts read\n%3instead of\n%4")
                   .arg(shown(writtenBody), shown(writtenType), describe(again), describe(form)));
    return 0;
}
