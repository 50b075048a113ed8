/*
 * Runs the service on a test database and gives tests two ways to talk to it over HTTP.
 * TestService settles the database URL when constructed; start() hands it to the service and then
 * points the client at the service's address, so calls come after start(). Client goes through
 * Qt's network classes and waits in an event loop, while RawClient writes its own bytes to a
 * socket and blocks, for tests that need control of the connection. Both turn an answer into the
 * same Reply, so checks read alike whichever way was used.
 */
#include "servicetestkit.h"

#include "service/storage/database.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

namespace orvalo::service::testing {

QByteArray Reply::header(const QByteArray &name) const
{
    // HTTP header names ignore case. If a name occurs twice the first value wins, and a missing
    // one gives an empty array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString Reply::message() const
{
    // The message may be one string or a list of them; of a list, the first is taken. A missing
    // message gives an empty string.
    const QJsonValue message = object().value(QStringLiteral("message"));
    if (message.isArray())
        return message.toArray().first().toString();
    return message.toString();
}

// freshDatabaseUrl reads m_dir, and members are initialised in the order of their declaration, so
// m_dir has to be declared before m_databaseUrl.
TestService::TestService() : m_databaseUrl(freshDatabaseUrl(m_dir)) {}

// Takes the database as it is, without emptying it, so a test can start a service on data that
// already exists.
TestService::TestService(const QString &databaseUrl) : m_databaseUrl(databaseUrl) {}

// Stops the service before the members go, so the directory holding the SQLite file still exists
// while it shuts down.
TestService::~TestService()
{
    stop();
}

bool TestService::usesPostgres()
{
    return !qEnvironmentVariableIsEmpty("ORVALO_TEST_DATABASE_URL");
}

// With SQLite this only names a file in dir. With PostgreSQL it empties the one shared database at
// once, so a second default-constructed TestService wipes the data of the first.
QString TestService::freshDatabaseUrl(const QTemporaryDir &dir)
{
    if (!usesPostgres())
        return QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("test.sqlite"));
    const QString url = qEnvironmentVariable("ORVALO_TEST_DATABASE_URL");
    // Each test starts from an empty schema, exactly as a new installation would.
    const QString name = QStringLiteral("reset");
    {
        // The inner block ends the life of db before removeDatabase, which requires that no handle
        // to the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const QUrl parsed(url);
        const QUrlQuery query(parsed);
        // The host comes from the query, not from the authority part, and is decoded: ?host=%2Ftmp
        // gives "/tmp", which PostgreSQL's client takes as a socket directory.
        db.setHostName(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded));
        db.setUserName(parsed.userName());
        // The path is "/name"; mid(1) drops the slash.
        db.setDatabaseName(parsed.path().mid(1));
        if (!db.open())
            qFatal("cannot reach the test PostgreSQL server");
        QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        QSqlQuery(db).exec(QStringLiteral("CREATE SCHEMA public"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return url;
}

bool TestService::start(ServiceOptions options)
{
    // Overrides whatever URL the caller put in the options, which are a copy.
    options.databaseUrl = m_databaseUrl;
    QString error;
    if (!m_service.start(options, &error)) {
        qWarning() << "service did not start:" << error;
        return false;
    }
    m_client.setBaseUrl(m_service.baseUrl());
    return true;
}

void TestService::stop()
{
    m_service.stop();
}

Session TestService::signUp(const QString &email, const QString &password, const QString &name)
{
    // Qualified because the member function hides the free one of the same name.
    return testing::signUp(m_client, email, password, name);
}

QNetworkRequest Client::request(const QString &path, const QString &token,
                                const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    // The path is joined on as text, so it may carry a query string.
    QNetworkRequest request(QUrl(m_baseUrl.toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    // Applied last, so a caller's header replaces the content type or authorization set above.
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    return request;
}

// Only objects and arrays are written. Any other value, null included, gives an empty body.
static QByteArray encode(const QJsonValue &body)
{
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

// Returns without waiting. The caller waits for finished, passes the reply to read() and deletes
// it.
QNetworkReply *Client::send(const QByteArray &method, const QString &path, const QJsonValue &body,
                            const QString &token)
{
    return m_network.sendCustomRequest(request(path, token, {}), method, encode(body));
}

// Call once, on a finished reply: readAll() consumes the body. The status is 0 if no HTTP answer
// came, and a body that is not JSON leaves an empty object in json.
Reply Client::read(QNetworkReply *reply)
{
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    const QJsonDocument document = QJsonDocument::fromJson(result.raw);
    result.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return result;
}

// Sends the body exactly as given, so a test can post malformed JSON; call() encodes its value and
// ends up here.
Reply Client::callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                      const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkReply *reply = m_network.sendCustomRequest(request(path, token, headers), method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and exec() would then wait for
    // ever.
    if (!reply->isFinished())
        loop.exec();
    const Reply result = read(reply);
    reply->deleteLater();
    return result;
}

Reply Client::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                   const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return callRaw(method, path, encode(body), token, headers);
}

Session signUp(Client &client, const QString &email, const QString &password, const QString &name)
{
    // The answer is ignored, because the sign-in below decides. An account that already exists
    // with this password therefore works too, and a failed sign-in returns an empty Session.
    client.call("POST", QStringLiteral("/user"),
                QJsonObject{{QStringLiteral("name"), name},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("password"), password}});
    const Reply login = client.call(
        "POST", QStringLiteral("/user/login"),
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    Session session;
    if (login.status != 200) {
        qWarning() << "sign-in failed" << login.status << login.raw;
        return session;
    }
    const QJsonObject answer = login.object();
    session.accessToken = answer.value(QStringLiteral("access_token")).toString();
    session.refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    session.userId =
        answer.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    return session;
}

RawClient::RawClient(const QUrl &base, const QHostAddress &from)
{
    // Binding before connecting sets the address the service sees, so one machine can act as
    // several clients, for example from 127.0.0.2.
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(base.host(), quint16(base.port()));
    m_socket.waitForConnected(10000);
}

bool RawClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

// Adds nothing to the bytes, so a request can be sent in pieces or broken on purpose.
void RawClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(10000);
}

static Reply parseReply(const QByteArray &head, const QByteArray &body)
{
    Reply reply;
    const QList<QByteArray> lines = head.split('\n');
    // "HTTP/1.1 200 OK" splits into three parts, the second being 200. value() returns an empty
    // array when out of range, so a broken line gives 0.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    reply.raw = body;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    reply.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return reply;
}

// Takes one reply off the front of m_buffer and leaves the rest for the next call, so several
// replies on one connection are read in order. A timeout or a closed connection gives a default
// Reply.
Reply RawClient::readReply(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = m_buffer.left(end);
            Reply reply = parseReply(head, {});
            // Replies 204 and 100 have no body. For the others a missing Content-Length counts as
            // 0.
            const qsizetype length = reply.status == 204 || reply.status == 100
                                         ? 0
                                         : reply.header("Content-Length").toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With the head ending at 60 and a length of 10,
            // 74 bytes must have arrived before anything is removed.
            if (m_buffer.size() >= end + 4 + length) {
                reply = parseReply(head, m_buffer.mid(end + 4, length));
                m_buffer.remove(0, end + 4 + length);
                return reply;
            }
        }
        const qint64 left = timeoutMs - timer.elapsed();
        // Checks for bytes already received first, since waitForReadyRead only reports new ones.
        if (left <= 0 || (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(int(left))))
            return {};
        m_buffer += m_socket.readAll();
    }
}

bool RawClient::waitForClose(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_socket.state() == QAbstractSocket::ConnectedState) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        m_socket.waitForReadyRead(int(left));
        // Kept in the buffer, so a reply sent just before the close can still be read with
        // readReply.
        m_buffer += m_socket.readAll();
    }
    return true;
}

// Only builds the text, so a test can alter or cut it before send(). Each extra header must end in
// "\r\n", as the blank line that closes the head follows directly.
QByteArray RawClient::request(const QByteArray &method, const QString &path, const QJsonValue &body,
                              const QString &token, const QByteArray &extraHeaders)
{
    const QByteArray bytes = encode(body);
    QByteArray text = method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n";
    if (!token.isEmpty())
        text += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    if (!bytes.isEmpty())
        text += "Content-Type: application/json\r\nContent-Length: " +
                QByteArray::number(bytes.size()) + "\r\n";
    return text + extraHeaders + "\r\n" + bytes;
}

Reply callFrom(const QUrl &base, const QHostAddress &from, const QByteArray &method,
               const QString &path, const QJsonValue &body, const QString &token)
{
    RawClient client(base, from);
    // Asks the service to close afterwards, since this connection serves a single request.
    client.send(RawClient::request(method, path, body, token, "Connection: close\r\n"));
    return client.readReply();
}

} // namespace orvalo::service::testing
