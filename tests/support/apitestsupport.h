#pragma once

#include "fakeservice.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/apierror.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>
#include <atomic>
#include <functional>
#include <optional>
#include <qcorotask.h>

// One operation of a service table: how it is called, the request it must
// send, a fitting answer, and how its failure must look.
struct OperationCase
{
    QString name;
    std::function<QCoro::Task<void>()> call;
    QByteArray method;
    QString path;                   // as the service sees it, decoded
    QString query;                  // decoded, "" when none
    std::optional<QJsonValue> body; // none: no body at all
    QByteArray answer = "{}";
    QString logText; // the diagnostic; "" when the operation does not log
    QString failure; // the replacing message; "" when ApiError passes on
};

// For the tables whose failures reach the caller untouched.
inline const QString kNotLogged;
inline const QString kPassedOn;

// Counts the diagnostics of the service tables (categories "orvalo.api.*"),
// handing every message on so QTest::ignoreMessage still sees it.
class ServiceLogCounter
{
public:
    ServiceLogCounter() { s_previous = qInstallMessageHandler(&ServiceLogCounter::handle); }
    ~ServiceLogCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && QByteArray(context.category).startsWith("orvalo.api."))
            ++s_count;
        s_previous(type, context, text);
    }
    inline static QtMessageHandler s_previous = nullptr;
    inline static std::atomic<int> s_count = 0;
};

inline orvalo::ui::ApiClient *makeClient(const FakeService &fake, QObject *parent = nullptr)
{
    auto *client = new orvalo::ui::ApiClient(fake.baseUrl(), {}, parent);
    client->setAccessToken(QStringLiteral("token-1"));
    return client;
}

inline QJsonValue parseJson(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Each operation sends exactly its request and takes a fitting answer.
inline void checkRequests(FakeService &fake, const QList<OperationCase> &cases)
{
    for (const OperationCase &c : cases) {
        fake.clear();
        fake.on(c.method, c.path, 200, c.answer);
        try {
            syncWait(c.call());
        } catch (const std::exception &error) {
            QFAIL(qPrintable(c.name + QStringLiteral(": unexpected failure ") + error.what()));
        }
        QVERIFY2(fake.received().size() == 1, qPrintable(c.name));
        const FakeService::Received &r = fake.received().constFirst();
        QVERIFY2(r.method == c.method, qPrintable(c.name + QStringLiteral(": ") + r.method));
        QVERIFY2(r.path == c.path, qPrintable(c.name + QStringLiteral(": ") + r.path));
        QVERIFY2(r.query.toString(QUrl::FullyDecoded) == c.query,
                 qPrintable(c.name + QStringLiteral(": ") + r.query.toString(QUrl::FullyDecoded)));
        if (!c.body) {
            QVERIFY2(r.body.isEmpty(), qPrintable(c.name + QStringLiteral(": ") + r.body));
        } else {
            QVERIFY2(r.headers.value("content-type") == "application/json",
                     qPrintable(c.name + QStringLiteral(": ") + r.headers.value("content-type")));
            QVERIFY2(parseJson(r.body) == *c.body,
                     qPrintable(c.name + QStringLiteral(": ") + r.body));
        }
    }
}

// Each operation, answered with a failure, logs its own line (or nothing)
// and fails with its own message, or hands the ApiError on untouched.
inline void checkFailures(FakeService &fake, const QList<OperationCase> &cases)
{
    ServiceLogCounter logs;
    for (const OperationCase &c : cases) {
        fake.clear();
        fake.on(c.method, c.path, 409, R"({"message":"Já existe."})");
        const int logsBefore = logs.count();
        if (!c.logText.isEmpty())
            QTest::ignoreMessage(
                QtCriticalMsg,
                qPrintable(c.logText + QStringLiteral(" Request failed with status code 409")));
        try {
            syncWait(c.call());
            QFAIL(qPrintable(c.name + QStringLiteral(": expected a failure")));
        } catch (const orvalo::ui::OperationError &error) {
            QVERIFY2(!c.failure.isEmpty(),
                     qPrintable(c.name + QStringLiteral(": replaced the ApiError")));
            QVERIFY2(error.message() == c.failure,
                     qPrintable(c.name + QStringLiteral(": ") + error.message()));
        } catch (const orvalo::ui::ApiError &error) {
            QVERIFY2(c.failure.isEmpty(),
                     qPrintable(c.name + QStringLiteral(": passed the ApiError on")));
            QVERIFY2(error.status() == 409, qPrintable(c.name));
            QVERIFY2(error.body().toObject().value("message").toString() == u"Já existe.",
                     qPrintable(c.name));
        }
        QVERIFY2(
            logs.count() - logsBefore == (c.logText.isEmpty() ? 0 : 1),
            qPrintable(c.name + QStringLiteral(": diagnostics %1").arg(logs.count() - logsBefore)));
    }
}

// The first issue of a failed decode, or "" when the value fits.
template <typename Decode> QString firstIssue(Decode decode)
{
    try {
        decode();
    } catch (const orvalo::ui::ValidationError &error) {
        return error.message();
    }
    return {};
}
