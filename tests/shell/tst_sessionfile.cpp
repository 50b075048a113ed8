/*
 * Exercises the functions that keep the signed-in session in a JSON file: finding its path,
 * saving, loading, clearing and removing leftover temporary copies. Each test gets its own data
 * directory through XDG_DATA_HOME, and m_file holds the path the functions are expected to arrive
 * at by themselves. Results carry an optional value and an error text, so the tests can tell a
 * missing session from a failed read. Many tests look at the file directly, because its bytes,
 * permissions and neighbours matter as much as what loads back.
 */
#include "shell/session/authfile.h"
#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orvalo::shell;

class TestSessionFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_file;

    // Puts exact bytes at the session path without going through the save function, for content or
    // permissions which that function would not produce. It creates the directory itself, as no
    // save may have run yet.
    void writeRaw(const QByteArray &bytes,
                  QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
    {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Set after the file exists, so the process umask cannot narrow the permissions a test
        // asked for.
        QFile::setPermissions(m_file, perms);
    }

    // The values are chosen for the encoding: the quote in the token has to be escaped in JSON,
    // and the name contains letters that take two bytes in UTF-8.
    static AuthData sample()
    {
        return {
            QStringLiteral("acc\"ess"),
            QStringLiteral("refresh"),
            {QStringLiteral("u-1"), QStringLiteral("João Conceição"), QStringLiteral("j@x.io")}};
    }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        // The temporary directory is shared by all tests, so each takes its own subdirectory,
        // data-1, data-2 and so on, and starts without a session file.
        const QString data = m_home.path() + QStringLiteral("/data-") + QString::number(qrand_());
        // The value changes for each test, so the functions have to look it up on every call and
        // must not remember an earlier path.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        m_file = data + QStringLiteral("/app.orvalo.planner/auth_data.json");
    }

    void pathLivesUnderTheApplicationIdentifier()
    {
        const auto path = get_auth_file_path();
        QVERIFY(path.ok());
        QCOMPARE(*path.value, m_file);
        QVERIFY(!QFileInfo::exists(QFileInfo(m_file).absolutePath())); // not created here
    }

    void saveCreatesDirectoriesAndWritesCompactOrderedUtf8()
    {
        QVERIFY(save_auth_data_to_file(sample()).ok());
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing bytes pins the key order token, refresh_token, user and the absence of spaces.
        // A QJsonObject would not give this order, since it sorts its keys and would put
        // refresh_token first.
        QCOMPARE(f.readAll(), QByteArray("{\"token\":\"acc\\\"ess\",\"refresh_token\":\"refresh\","
                                         "\"user\":{\"id\":\"u-1\",\"name\":\"") +
                                  QStringLiteral("João Conceição").toUtf8() +
                                  "\",\"email\":\"j@x.io\"}}");
        const auto perms = QFile::permissions(m_file);
        QVERIFY(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
        QVERIFY(!(perms &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
        const auto loaded = load_auth_data_from_file();
        QVERIFY(loaded.ok());
        QVERIFY(*loaded.value == sample());
        // Nothing but the session file is left beside it.
        QCOMPARE(QDir(QFileInfo(m_file).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    void saveNarrowsWidePermissionsOfAnOlderFile()
    {
        // The old file is readable by group and others, and its content is no valid session.
        // Saving must neither take over those permissions nor depend on what was there.
        writeRaw("{}", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(save_auth_data_to_file(sample()).ok());
        const auto perms = QFile::permissions(m_file);
        QVERIFY(!(perms &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    void saveFailsWhenTheDirectoryCannotBeCreated()
    {
        // A plain file where the data directory should be makes creation fail for every user, even
        // root, which removing write permission would not.
        const QString blocker = m_home.path() + QStringLiteral("/blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("XDG_DATA_HOME", blocker.toUtf8()); // a file where a directory must go
        const auto saved = save_auth_data_to_file(sample());
        QVERIFY(saved.error.startsWith(QStringLiteral("Failed to create directory: ")));
    }

    void loadWithoutFileIsNoSession()
    {
        const auto loaded = load_auth_data_from_file();
        // No file counts as success without a value. Callers have to check both, since ok() alone
        // does not mean that there is a session.
        QVERIFY(loaded.ok());
        QVERIFY(!loaded.value);
    }

    void loadRejectsDamagedContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty") << QByteArray("") << "unexpected end of input at line 1 column 0";
        QTest::newRow("missing email") << QByteArray("{\"token\":\"a\",\"refresh_token\":\"b\","
                                                     "\"user\":{\"id\":\"1\",\"name\":\"n\"}}")
                                       << "user: missing field `email`";
        // Token and user are both wrong here, and the error names the token, so that field is
        // checked first.
        QTest::newRow("number token")
            << QByteArray("{\"token\":1,\"refresh_token\":\"b\",\"user\":{}}")
            << "invalid type for `token`: expected a string";
        QTest::newRow("duplicate key")
            << QByteArray("{\"token\":\"a\",\n\"token\":\"b\",\"refresh_token\":\"b\",\"user\":{"
                          "\"id\":\"1\",\"name\":\"n\",\"email\":\"e\"}}")
            << "duplicate field `token` at line 2 column 0";
        // An empty detail means that only the start of the message is compared.
        QTest::newRow("not json") << QByteArray("{token") << "";
        // The byte ff cannot occur in UTF-8, so this content fails while it is being read, before
        // any parsing.
        QTest::newRow("not utf-8")
            << QByteArray("{\"token\":\"\xff\"}") << "stream did not contain valid UTF-8";
    }

    void loadRejectsDamagedContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, detail);
        writeRaw(content);
        const auto loaded = load_auth_data_from_file();
        QVERIFY(!loaded.value);
        // Bad encoding is reported as a read failure; the other rows are parse failures and carry
        // the other prefix.
        const QString prefix = detail == u"stream did not contain valid UTF-8"
                                   ? QStringLiteral("Failed to read auth data: ")
                                   : QStringLiteral("Failed to parse auth data: ");
        QVERIFY2(loaded.error.startsWith(prefix), qPrintable(loaded.error));
        if (!detail.isEmpty())
            QCOMPARE(loaded.error, prefix + detail);
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content); // never repaired or deleted
    }

    void extraKeysAreIgnoredAndDroppedOnTheNextSave()
    {
        // Spaces, a different key order and unknown keys at both levels must all load. Only the
        // known fields reach AuthData, so saving it again leaves the unknown ones out.
        writeRaw(" { \"user\": {\"email\":\"e\",\"name\":\"n\",\"id\":\"1\",\"x\":2}, "
                 "\"refresh_token\":\"r\", \"token\":\"t\", \"extra\":[1] } ");
        const auto loaded = load_auth_data_from_file();
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value->user.email, QStringLiteral("e"));
        QVERIFY(save_auth_data_to_file(*loaded.value).ok());
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("extra"));
    }

    void clearIsIdempotentAndKeepsTheDirectory()
    {
        QVERIFY(save_auth_data_to_file(sample()).ok());
        QVERIFY(clear_auth_data_file().ok());
        QVERIFY(!QFile::exists(m_file));
        // The file is already gone by now, and clearing again still has to succeed.
        QVERIFY(clear_auth_data_file().ok());
        QVERIFY(QFileInfo::exists(QFileInfo(m_file).absolutePath()));
    }

    // A crash between writing the temporary copy and renaming it leaves live tokens
    // in a file of our naming; the next start removes exactly those.
    void abandonedTemporaryCopiesAreRemoved()
    {
        QVERIFY(save_auth_data_to_file(sample()).ok());
        const QDir dir = QFileInfo(m_file).absoluteDir();
        auto make = [&](const QString &name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"token":"live"})");
        };
        // A leftover is recognised by the session file's name followed by exactly six characters.
        const QStringList abandoned = {"auth_data.json.a1B2c3", "auth_data.json.XXXXXX"};
        // These must stay: "bak" has three characters and "abcdefg" seven, "other.json" is a
        // different file, and "held01" fits the pattern but is locked below.
        const QStringList kept = {"auth_data.json.bak", "auth_data.json.abcdefg",
                                  "other.json.a1B2c3", "auth_data.json.held01"};
        for (const QString &name : abandoned + kept)
            make(name);
        // A writer at work right now holds its lock on its temporary file.
        const int held =
            ::open(QFile::encodeName(dir.filePath("auth_data.json.held01")).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        // A flock lock belongs to the open file, not to the process, so the cleanup meets it as a
        // conflict even though it runs in this same process. The descriptor has to stay open until
        // the cleanup returns, because closing it drops the lock.
        QCOMPARE(::flock(held, LOCK_EX), 0);

        remove_abandoned_auth_files();
        ::close(held);
        for (const QString &name : abandoned)
            QVERIFY2(!dir.exists(name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(dir.exists(name), qPrintable(name));
        // The real session file shares the start of its name with the leftovers and must come
        // through the cleanup.
        QVERIFY(load_auth_data_from_file().value.has_value());
        // What a later save leaves behind is only the session file itself.
        for (const QString &name : kept)
            QFile::remove(dir.filePath(name));
        QVERIFY(save_auth_data_to_file(sample()).ok());
        QCOMPARE(dir.entryList(QDir::Files), QStringList{"auth_data.json"});
    }

private:
    // A counter, not a random number: it gives 1, 2, 3 and so on, which is enough for names inside
    // one temporary directory.
    static int qrand_()
    {
        static int n = 0;
        return ++n;
    }
};

QTEST_GUILESS_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
