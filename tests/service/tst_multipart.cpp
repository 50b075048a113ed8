/*
 * Checks parseFormData against multipart bodies put together by hand. A table row gives a
 * Content-Type value, a raw body, the expected status and the expected parts, and describe()
 * flattens the parsed parts so that one list comparison covers them. Rows add the closing
 * delimiter themselves, which lets a row leave it out or place it wrongly.
 */
#include "service/http/multipart.h"

#include <QTest>

using namespace orvalo::service;

namespace {

// The trailing line break belongs to the delimiter that must follow, not to the data, so part("b",
// "H", "x") gives "--b\r\nH\r\n\r\nx\r\n" and the caller goes on with another part or "--b--".
QByteArray part(const QByteArray &boundary, const QByteArray &headers, const QByteArray &body)
{
    return "--" + boundary + "\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

// Returns the line without its line break, because part() adds it; a further header is appended
// with a leading "\r\n". Names go in unescaped, so they must not hold quotes.
QByteArray disposition(const QByteArray &name, const QByteArray &fileName = {})
{
    QByteArray header = "Content-Disposition: form-data; name=\"" + name + '"';
    if (!fileName.isEmpty())
        header += "; filename=\"" + fileName + '"';
    return header;
}

// "name|content type|file name|body" per part, in order.
QStringList describe(const FormData &form)
{
    QStringList lines;
    // The body is percent-encoded so that line breaks can be read in a failure message and a "|"
    // in the data cannot pass for a separator.
    for (const FormPart &part : form.parts)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(QString::fromUtf8(part.name), part.contentType, part.fileName,
                          QString::fromUtf8(part.body.toPercentEncoding()));
    return lines;
}

} // namespace

class TestMultipart : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("parts");
        const auto ok = int(FormData::Status::Ok);

        QTest::newRow("one file part")
            << QByteArray("multipart/form-data; boundary=b")
            << part("b", disposition("audio", "note.webm") + "\r\nContent-Type: audio/webm",
                    "abc") +
                   "--b--\r\n"
            << ok << QStringList{"audio|audio/webm|note.webm|abc"};
        QTest::newRow("several parts in order, a field without a type")
            << QByteArray("multipart/form-data; boundary=xyz")
            << part("xyz", disposition("model"), "whisper-1") +
                   part("xyz", disposition("audio", "a.ogg") + "\r\nContent-Type: audio/ogg",
                        "12") +
                   "--xyz--"
            << ok << QStringList{"model|||whisper-1", "audio|audio/ogg|a.ogg|12"};
        // The space in the boundary is why it needs quotes. No file name is sent, so the third
        // field stays empty.
        QTest::newRow("quoted boundary, header names in any case, type lowered")
            << QByteArray("Multipart/Form-Data; charset=utf-8; Boundary=\"a b\"")
            << part("a b",
                    "CONTENT-DISPOSITION: form-data; name=\"audio\"\r\ncontent-type: Audio/OGG",
                    "x") +
                   "--a b--"
            << ok << QStringList{"audio|audio/ogg||x"};
        // "\r\n--c" starts like a delimiter but does not match boundary b, so the search has to go
        // on to the real one.
        QTest::newRow("line breaks and dashes inside the data are kept")
            << QByteArray("multipart/form-data; boundary=b")
            << part("b", disposition("audio"), "1\r\n--c\r\n2") + "--b--" << ok
            << QStringList{"audio|||1%0D%0A--c%0D%0A2"};
        QTest::newRow("a preamble before the first delimiter is skipped")
            << QByteArray("multipart/form-data; boundary=b")
            << "ignored\r\n" + part("b", disposition("audio"), "x") + "--b--" << ok
            << QStringList{"audio|||x"};
        QTest::newRow("a part cut off before its delimiter is dropped")
            << QByteArray("multipart/form-data; boundary=b")
            << part("b", disposition("first"), "1") + "--b\r\n" + disposition("audio") +
                   "\r\n\r\nno end"
            << ok << QStringList{"first|||1"};
        // Only one line break follows the header, so the blank line that ends the headers is
        // absent. The status is still Ok.
        QTest::newRow("headers that never end give no part")
            << QByteArray("multipart/form-data; boundary=b")
            << QByteArray("--b\r\n") + disposition("audio") + "\r\n--b--" << ok << QStringList();
        QTest::newRow("an empty part")
            << QByteArray("multipart/form-data; boundary=b")
            << part("b", disposition("audio"), "") + "--b--" << ok << QStringList{"audio|||"};

        QTest::newRow("not form data") << QByteArray("audio/ogg") << QByteArray("OggS")
                                       << int(FormData::Status::NotFormData) << QStringList();
        QTest::newRow("no content type") << QByteArray() << QByteArray("x")
                                         << int(FormData::Status::NotFormData) << QStringList();
        QTest::newRow("no boundary")
            << QByteArray("multipart/form-data") << part("b", disposition("audio"), "x")
            << int(FormData::Status::NoBoundary) << QStringList();
        // The body uses the same 201 characters, so only the length can cause the refusal.
        QTest::newRow("a boundary over 200 characters")
            << "multipart/form-data; boundary=" + QByteArray(201, 'b')
            << part(QByteArray(201, 'b'), disposition("audio"), "x")
            << int(FormData::Status::NoBoundary) << QStringList();
    }
    void parse()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, parts);
        const FormData form = parseFormData(contentType, body);
        QCOMPARE(int(form.status), status);
        QCOMPARE(describe(form), parts);
    }

    void lookupFindsTheFirstPartOfAName()
    {
        // Both parts carry the same name; the first one wins, and an absent name gives a result
        // that tests false.
        const QByteArray body = part("b", disposition("audio"), "first") +
                                part("b", disposition("audio"), "second") + "--b--";
        const FormData form = parseFormData("multipart/form-data; boundary=b", body);
        QVERIFY(form.part("audio"));
        QCOMPARE(form.part("audio")->body, QByteArray("first"));
        QVERIFY(!form.part("file"));
    }
};

QTEST_GUILESS_MAIN(TestMultipart)
#include "tst_multipart.moc"
