// The update facility's rules: versions, the release manifest, and minisign
// signatures made by the real tool.
#include "platform/minisign.h"
#include "platform/releasemanifest.h"
#include "platform/semver.h"
#include "platform/updatefacility.h"
#include "updatefixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo::platform;
using namespace updatefixtures;
using Check = SignatureCheck;

// Each slot works on files in m_dir, made once by initTestCase: two key pairs, "release" and
// "stranger", and one package. A slot whose name has a twin ending in _data runs once per row of
// that twin, so the cases stand in the tables and the bodies only check them.
class TestUpdates : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stays untouched after initTestCase. The signature test tampers with a copy, so each row
    // starts from the same bytes.
    QString m_package;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails, so they may rely
    // on the keys and the package being there.
    void initTestCase()
    {
        QVERIFY(Minisign::makeKey(m_dir.path(), "release"));
        QVERIFY(Minisign::makeKey(m_dir.path(), "stranger"));
        m_package = path("orvalo-0.1.19-linux-x86_64.tar.gz");
        QVERIFY(writePackage(m_package, releaseEntries("0.1.19", 300000)));
    }

    void readsVersions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "0.1.18" << true;
        QTest::newRow("pre-release and build") << "1.0.0-rc.1+build.5" << true;
        // Only the first hyphen starts the pre-release. Here the identifiers are "x-y-z" and "--",
        // so splitting at every hyphen would be wrong.
        QTest::newRow("hyphens in identifiers") << "1.0.0-x-y-z.--" << true;
        QTest::newRow("a v in front") << "v0.1.19" << false;
        QTest::newRow("two parts") << "0.1" << false;
        QTest::newRow("leading zero") << "0.01.0" << false;
        QTest::newRow("leading zero in a numeric pre-release") << "1.0.0-01" << false;
        QTest::newRow("empty pre-release identifier") << "1.0.0-a..b" << false;
        QTest::newRow("spaces") << " 0.1.19" << false;
        // Twenty nines exceed the largest unsigned 64-bit number, about 1.8 x 10^19. The version
        // has to be refused, since a wrapped or clamped number would sort wrongly.
        QTest::newRow("too large to compare") << "99999999999999999999.0.0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void readsVersions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(SemanticVersion::parse(text).has_value(), valid);
    }

    // Every version in the list comes after the one before it.
    void ordersVersionsBySemanticVersioning()
    {
        // Neighbours are chosen to catch shortcuts. Compared as text, 0.1.18 would come before
        // 0.1.9 and beta.11 before beta.2. A pre-release comes before its release, a shorter
        // identifier list before a longer one that extends it (alpha, alpha.1), and a numeric
        // identifier before a word (alpha.1, alpha.beta).
        const QStringList ordered{"0.1.9",      "0.1.18-rc.1",  "0.1.18",        "0.1.19",
                                  "0.2.0",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                  "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                                  "1.0.0",      "1.10.0",       "10.0.0"};
        // Stops one short of the end because each step reads i + 1: 15 versions give 14 pairs.
        for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
            const auto a = SemanticVersion::parse(ordered[i]);
            const auto b = SemanticVersion::parse(ordered[i + 1]);
            // A failed check returns from the slot, so the lines below never dereference an empty
            // optional.
            QVERIFY2(a && b, qPrintable(ordered[i]));
            QVERIFY2(compareVersions(*a, *b) < 0, qPrintable(ordered[i] + " < " + ordered[i + 1]));
            // Checked in both directions, so a comparison that answers "less" whatever it is given
            // does not pass.
            QVERIFY2(compareVersions(*b, *a) > 0, qPrintable(ordered[i + 1] + " > " + ordered[i]));
        }
        // Build metadata does not make a version newer.
        QCOMPARE(compareVersions(*SemanticVersion::parse(u"0.1.19+a"),
                                 *SemanticVersion::parse(u"0.1.19+b")),
                 0);
    }

    // An empty utc column means the text must be refused. Otherwise it holds the same instant in
    // UTC, to the whole second.
    void readsRfc3339Timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("UTC") << "2025-01-20T12:00:00Z"
                             << "2025-01-20T12:00:00Z";
        // 09:00:00.5 at three hours behind UTC is 12:00:00.5 UTC. The half second is missing from
        // the expected text because Qt::ISODate prints whole seconds.
        QTest::newRow("offset and fraction") << "2025-01-20T09:00:00.5-03:00"
                                             << "2025-01-20T12:00:00Z";
        QTest::newRow("lower-case t and z") << "2025-01-20t12:00:00z"
                                            << "2025-01-20T12:00:00Z";
        // QTime has no second 60, so a leap second is expected to read as the second before it
        // instead of making the timestamp invalid.
        QTest::newRow("leap second") << "2016-12-31T23:59:60Z"
                                     << "2016-12-31T23:59:59Z";
        QTest::newRow("no such day") << "2025-02-30T00:00:00Z"
                                     << "";
        QTest::newRow("no zone") << "2025-01-20T12:00:00"
                                 << "";
        QTest::newRow("date only") << "2025-01-20"
                                   << "";
        // RFC 3339 hours run from 00 to 23. ISO 8601's 24:00 for the end of a day must not slip
        // through as midnight of the next one.
        QTest::newRow("hour 24") << "2025-01-20T24:00:00Z"
                                 << "";
        QTest::newRow("words") << "ontem"
                               << "";
    }
    void readsRfc3339Timestamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const QDateTime read = parseRfc3339(text);
        // Compares validity both ways: a good text that is refused fails here just as a bad one
        // that is accepted does.
        QCOMPARE(read.isValid(), !utc.isEmpty());
        if (read.isValid())
            QCOMPARE(read.toUTC().toString(Qt::ISODate), utc);
    }

    // The manifest's rules: what it must hold, and the one sentence each
    // fault ends in.
    void readsTheReleaseManifest_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("url");
        // Builds a complete, valid manifest and then applies the changes, so a faulty row differs
        // from a good one only in what it names. The first argument changes the root, the second
        // the linux-x86_64 entry. A Null value removes the key, which means a row cannot use this
        // helper to write a JSON null.
        const auto manifest = [](const QJsonObject &changes, const QJsonObject &entryChanges = {}) {
            QJsonObject entry{{"url", "https://example.test/orvalo-0.1.19-linux-x86_64.tar.gz"},
                              {"signature", "dW50cnVzdGVk"}};
            // The casts give both branches the type void: remove() returns nothing while the
            // assignment returns a reference, and ?: does not accept that mix. The entry has to be
            // finished here because the root below takes a copy of it.
            for (auto it = entryChanges.begin(); it != entryChanges.end(); ++it)
                it.value().isNull() ? void(entry.remove(it.key())) : void(entry[it.key()] = *it);
            QJsonObject root{{"version", "0.1.19"},
                             {"notes", "Correções"},
                             {"pub_date", "2025-01-20T12:00:00Z"},
                             {"platforms", QJsonObject{{"linux-x86_64", entry}}}};
            for (auto it = changes.begin(); it != changes.end(); ++it)
                it.value().isNull() ? void(root.remove(it.key())) : void(root[it.key()] = *it);
            return QJsonDocument(root).toJson();
        };
        // Left empty: readsTheReleaseManifest takes an empty error to mean that the manifest must
        // be read.
        const QString ok;
        const QString unreadable = "O manifesto de atualização não pôde ser lido.";
        const QString https = "https://example.test/orvalo-0.1.19-linux-x86_64.tar.gz";
        QTest::newRow("complete") << manifest({}) << ok << https;
        QTest::newRow("without notes and date")
            << manifest({{"notes", QJsonValue::Null}, {"pub_date", QJsonValue::Null}}) << ok
            << https;
        QTest::newRow("relative url, read against the manifest's")
            << manifest({}, {{"url", "orvalo-0.1.19-linux-x86_64.tar.gz"}}) << ok
            << "https://releases.test/stable/orvalo-0.1.19-linux-x86_64.tar.gz";
        // Plain http is accepted for a loopback address, while the same scheme with another host
        // is refused in "package over plain http".
        QTest::newRow("http on loopback")
            << manifest({}, {{"url", "http://127.0.0.1:8000/p.tar.gz"}}) << ok
            << "http://127.0.0.1:8000/p.tar.gz";
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << unreadable << "";
        // Well-formed JSON is not enough; the top level has to be an object.
        QTest::newRow("a JSON array") << QByteArray("[]") << unreadable << "";
        QTest::newRow("no version") << manifest({{"version", QJsonValue::Null}})
                                    << "O manifesto de atualização não traz uma versão válida."
                                    << "";
        QTest::newRow("version that is no semantic version")
            << manifest({{"version", "v0.1.19"}})
            << "O manifesto de atualização não traz uma versão válida."
            << "";
        QTest::newRow("notes that are no text") << manifest({{"notes", 3}}) << unreadable << "";
        QTest::newRow("invalid pub_date")
            << manifest({{"pub_date", "2025-02-30T00:00:00Z"}})
            << "O manifesto de atualização traz uma data de publicação inválida."
            << "";
        QTest::newRow("pub_date without a zone")
            << manifest({{"pub_date", "2025-01-20 12:00"}})
            << "O manifesto de atualização traz uma data de publicação inválida."
            << "";
        // The test asks for linux-x86_64. The empty darwin entry also shows that another system's
        // entry does not change the answer: the fault reported is the missing one.
        QTest::newRow("no entry for this system")
            << manifest({{"platforms", QJsonObject{{"darwin-x86_64", QJsonObject{}}}}})
            << "Não há atualização publicada para este sistema."
            << "";
        QTest::newRow("no platforms") << manifest({{"platforms", QJsonValue::Null}})
                                      << "Não há atualização publicada para este sistema."
                                      << "";
        QTest::newRow("entry without url")
            << manifest({}, {{"url", QJsonValue::Null}})
            << "O manifesto de atualização não traz o endereço ou a assinatura do pacote."
            << "";
        QTest::newRow("entry without signature")
            << manifest({}, {{"signature", QJsonValue::Null}})
            << "O manifesto de atualização não traz o endereço ou a assinatura do pacote."
            << "";
        QTest::newRow("package over plain http")
            << manifest({}, {{"url", "http://example.test/p.tar.gz"}})
            << "O endereço do pacote de atualização não é seguro."
            << "";
        // The helper's entry has no size and still reads, so size is optional; when given, it has
        // to be a whole number of bytes.
        QTest::newRow("size that is no byte count")
            << manifest({}, {{"size", 1.5}}) << unreadable << "";
    }
    // Each row ends in one of two ways: read() returns and error must be empty, or it throws and
    // the message must equal error. A good row that throws fails too, and the comparison shows the
    // unexpected message.
    void readsTheReleaseManifest()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QString, url);
        try {
            const ReleaseManifest read = ReleaseManifest::read(
                json, "linux-x86_64", QUrl("https://releases.test/stable/latest.json"));
            QVERIFY2(error.isEmpty(), "read a manifest that should fail");
            QCOMPARE(read.version, QString("0.1.19"));
            QCOMPARE(read.url.toString(), url);
            QCOMPARE(read.signature, QByteArray("dW50cnVzdGVk"));
        } catch (const UpdateError &e) {
            QCOMPARE(e.message(), error);
            // The message is the sentence compared above; the detail is a second text that has to
            // accompany every fault in the table.
            QVERIFY(!e.detail().isEmpty());
        }
    }

    // A key may be set in two forms, the base64 of the whole key file or the file's bare key line,
    // and both must give the same key.
    void readsPublicKeySettings()
    {
        const QByteArray file = readAll(path("release.pub"));
        const auto fromFile = MinisignKey::fromSetting(file.toBase64());
        QVERIFY(fromFile);
        // The setting is the base64 of the two-line key file: 152 characters.
        QCOMPARE(file.toBase64().size(), 152);
        const auto fromLine = MinisignKey::fromSetting(file.split('\n').at(1));
        QVERIFY(fromLine);
        QCOMPARE(fromLine->publicKey, fromFile->publicKey);
        // The key id must be written as minisign writes it in the file's comment, so that a user
        // can compare the two.
        QVERIFY(file.contains(fromFile->keyIdText().toLatin1()));
        QString why;
        // A refusal returns an empty optional and fills in the reason when a pointer is given; the
        // last call shows that the pointer may be left out.
        QVERIFY(!MinisignKey::fromSetting("bm90IGEga2V5", &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!MinisignKey::fromSetting(""));
    }

    // Signatures made by minisign over a release package, as releases are
    // signed, and the ways they can be wrong.
    void verifiesMinisignSignatures_data()
    {
        // The fault text steers verifiesMinisignSignatures: "legacy" anywhere selects the
        // algorithm, "data" or "comment" at the start selects what is altered, and "stranger" and
        // "forged id" must match exactly. Renaming a fault means changing the test too.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Check>("expected");
        QTest::newRow("prehashed, good") << "" << Check::Valid;
        QTest::newRow("legacy algorithm, good") << "legacy" << Check::Valid;
        QTest::newRow("tampered data") << "data" << Check::BadSignature;
        QTest::newRow("tampered data, legacy") << "data legacy" << Check::BadSignature;
        // The data and its signature still fit here; only the second signature, which also covers
        // the trusted comment, fails. That is why the result differs from BadSignature.
        QTest::newRow("tampered trusted comment") << "comment" << Check::BadTrustedComment;
        QTest::newRow("tampered trusted comment, legacy")
            << "comment legacy" << Check::BadTrustedComment;
        QTest::newRow("another key") << "stranger" << Check::OtherKey;
        QTest::newRow("another key's signature under our key id")
            << "forged id" << Check::BadSignature;
    }
    // Signs a fresh copy, applies the row's fault, then verifies. The order matters: altering the
    // package before signing would yield a good signature over the altered bytes.
    void verifiesMinisignSignatures()
    {
        QFETCH(QString, fault);
        QFETCH(Check, expected);
        const bool legacy = fault.contains("legacy");
        const QString signer = fault == "stranger" || fault == "forged id" ? "stranger" : "release";
        const QString package = path("signed.tar.gz");
        // QFile::copy does not overwrite, so the copy left by the previous row has to go first.
        QFile::remove(package);
        QVERIFY(QFile::copy(m_package, package));
        QByteArray text = Minisign::sign(package, path(signer + ".key"), legacy,
                                         "timestamp:1737374400\tfile:signed.tar.gz");
        QVERIFY(!text.isEmpty());
        // The signature line is base64 and starts with the algorithm's two letters: "Ed" (legacy)
        // encodes to "RW..", "ED" (prehashed) to "RU..". This proves the tool used the requested
        // algorithm; otherwise the legacy rows could test the prehashed one twice.
        QCOMPARE(text.split('\n').at(1).startsWith(legacy ? "RW" : "RU"), true);
        if (fault.startsWith("data")) {
            QByteArray bytes = readAll(package);
            // Flips the lowest bit of the middle byte, the smallest possible change, and keeps the
            // file's length.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            QVERIFY(writeAll(package, bytes));
        }
        if (fault.startsWith("comment"))
            text = withTrustedComment(text, "timestamp:1737374400\tfile:other.tar.gz");
        // The release key is used in every row, also when the stranger signed.
        const auto key = MinisignKey::fromSetting(Minisign::setting(m_dir.path(), "release"));
        QVERIFY(key);
        auto signature = MinisignSignature::fromManifest(text.toBase64());
        QVERIFY(signature);
        QCOMPARE(signature->algorithm, legacy ? MinisignSignature::Algorithm::Legacy
                                              : MinisignSignature::Algorithm::Prehashed);
        // With the stranger's own id the answer would be OtherKey, as in the row before. Taking
        // over our id gets past that comparison, so the signature itself has to fail.
        if (fault == "forged id")
            signature->keyId = key->keyId;
        QCOMPARE(verifyMinisign(*key, *signature, package), expected);
        // The overload for a file and the one for bytes in memory must agree. The temporary array
        // outlives the call, so the view into it stays valid.
        QCOMPARE(verifyMinisign(*key, *signature, QByteArrayView(readAll(package))), expected);
        // The manifest may carry the signature file's text as it is, too.
        QVERIFY(MinisignSignature::fromManifest(text));
    }

    void refusesMalformedSignatures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not base64") << QByteArray("%%%");
        // A signature file has four lines; the last, the signature over the trusted comment, is
        // missing.
        QTest::newRow("three lines")
            << QByteArray("untrusted comment: x\nRUQ=\ntrusted comment: y\n");
        // All four lines are present, but the second decodes to 6 bytes where minisign needs 74: 2
        // for the algorithm, 8 for the key id and 64 for the signature.
        QTest::newRow("short signature line") << QByteArray(
            "untrusted comment: x\nRUSvrUqE\ntrusted comment: y\n"
            "hDzx/L/"
            "lyJlODGwgWTP3biKfZnV6qvqZM7AFpQQ2Cv4faTiolYzvD2twE4jsvBirqpCZ8Htu4NZgwSa0c7SHBA==\n");
    }
    void refusesMalformedSignatures()
    {
        QFETCH(QByteArray, text);
        QString why;
        QVERIFY(!MinisignSignature::fromManifest(text, &why));
        // Tried again wrapped in base64, since fromManifest accepts both forms and neither may let
        // a malformed text through.
        QVERIFY(!MinisignSignature::fromManifest(text.toBase64()));
        QVERIFY(!why.isEmpty());
    }
};

// Needs no display, as it creates a QCoreApplication. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
