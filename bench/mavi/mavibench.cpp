// How long Mavi takes with a brain dump: reading it, planning it into the day and wording
// the reply, in process; and the whole turn through the service on loopback, timed by the
// service itself (Server-Timing). The goal is 20 ms of service time for ten items.
#include "service/assistant/draftplanner.h"
#include "service/assistant/replies.h"
#include "service/assistant/understanding.h"
#include "service/embeddedservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvalo::service;
using namespace orvalo::service::assistant;

namespace {

// Ten tasks each, as people type them fast, as they dictate them without punctuation, and
// as a recogniser writes dictation down: numbers in words, commas and full stops where the
// speaker paused, a counted list, hesitations.
const QString kTyped = QStringLiteral(
    "amanha: 8h academia, 10hs reuniao com a Carla, revisar o contrato por 1h30, almoco com a "
    "Bia meio-dia e meia, ligar pro contador, depois do almoco ir no banco, pagar a fatura do "
    "cartao, fim da tarde caminhada uns 40 min, a noite lavar a louca e responder os emails");
// The greeting "bom dia mavi" and the closing "valeu" are noise that must not count. From
// "terminar o relatorio" to "estudar ingles" there are ten tasks, the number the benchmarks check
// for.
const QString kSpoken = QStringLiteral(
    "bom dia mavi entao hoje eu preciso terminar o relatorio umas 3 horas ai depois eu vou na "
    "academia e a tarde passar no mercado depois buscar as criancas na escola as 5 e a noite "
    "jantar com a minha mae antes disso lavar a roupa e tambem ligar pro dentista pra marcar "
    "consulta e responder o whatsapp da escola e regar as plantas e estudar ingles meia hora "
    "valeu");
// Ordinals, "né?" and "Hum" stand between the tasks, and "umas coisas pra fazer" announces tasks
// without being one. It still has to read as ten: a comma alone can't mark a new task, since
// "academia, uma hora" is one task with its length.
const QString kDictated = QStringLiteral(
    "Bom dia, Mavi. Amanhã eu tenho umas coisas pra fazer. Primeiro, às oito e meia, academia, "
    "uma hora. Segundo, reunião com a Carla das dez às onze e quinze. Terceiro, revisar o "
    "contrato, uma hora e meia. Depois, almoço com a Bia ao meio-dia e meia. E aí, ligar pro "
    "contador, né? Hum, à tarde, ir no banco. Pagar a fatura do cartão. Quinze pras seis, "
    "caminhada, uns quarenta minutos. E à noite, lavar a louça. E, por último, responder os "
    "e-mails, meia hora. Valeu!");

// The sentence has 86 characters, so the loop ends after 116 copies, at 9976. That is under the
// cap of 10000, which would cut the text only if the sentence were made longer.
QString longDump()
{
    QString text;
    while (text.size() < 9900)
        text += QStringLiteral("amanhã preciso ligar pro João às 10h, comprar pão e depois "
                               "estudar umas 2h pra prova. ");
    text.truncate(10000);
    return text;
}

// A fixed moment, Wednesday 09:07 in São Paulo, so that a run plans the same day whatever the
// machine's clock and zone. Blocked time is in minutes from midnight: 720 to 780 is 12:00 to
// 13:00.
PlanningContext day()
{
    PlanningContext context;
    context.zone = QTimeZone("America/Sao_Paulo");
    context.now = QDateTime(QDate(2026, 12, 16), QTime(9, 7), context.zone).toMSecsSinceEpoch();
    context.blocked.append({12 * 60, 13 * 60, {}});
    return context;
}

// Runs the three steps on `text`, each one fed by the turn the first returns. A positive `items`
// is the number of tasks the text must read as; -1 turns that check off.
void readAndPlan(benchmark::State &state, const QString &text, qsizetype items)
{
    // Built before the loop, so its cost stays out of the measured time.
    const PlanningContext context = day();
    for (auto _ : state) {
        Turn turn = interpret(text, {}, context.today(), {QStringLiteral("Trabalho")});
        const auto placements = planItems(turn.items, context);
        const ReplyText reply = composeReply(turn, turn.items, placements, context, false);
        // Using the reply's size keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(reply.content.size());
        // A dump read as fewer tasks would also be quicker to plan, so its time would not compare.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (items > 0 && turn.items.size() != items) {
            state.SkipWithError("the dump did not read as the expected number of items");
            break;
        }
    }
}

void BM_ReadAndPlanTyped(benchmark::State &state)
{
    readAndPlan(state, kTyped, 10);
}
void BM_ReadAndPlanSpoken(benchmark::State &state)
{
    readAndPlan(state, kSpoken, 10);
}
void BM_ReadAndPlanDictated(benchmark::State &state)
{
    readAndPlan(state, kDictated, 10);
}
void BM_ReadAndPlan10000Characters(benchmark::State &state)
{
    // No count is expected of this text, only the time its length costs.
    readAndPlan(state, longDump(), -1);
}
BENCHMARK(BM_ReadAndPlanTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndPlanSpoken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndPlanDictated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndPlan10000Characters)->Unit(benchmark::kMillisecond);

// The embedded service on a fresh SQLite database, with one signed-in user.
class Service
{
public:
    // Starts the service, registers the user and signs in. True only with a token in hand, which
    // the conversation calls then carry.
    bool start()
    {
        ServiceOptions options;
        options.databaseUrl =
            QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("bench.sqlite"));
        QString error;
        if (!m_service.start(options, &error))
            return false;
        const QJsonObject credentials{
            {"name", "Bench"}, {"email", "mavi-bench@example.com"}, {"password", "bench-password"}};
        // The answer is not looked at: if registering fails, the sign-in below gives no token and
        // start() returns false.
        call("POST", "/user", credentials);
        m_token = call("POST", "/user/login", credentials)
                      .object()
                      .value("access_token")
                      .toString()
                      .toLatin1();
        return !m_token.isEmpty();
    }

    // The answer, and in `serviceMs` and `cpuMs` the time the service says it took, and
    // how much of it on the processor.
    QJsonDocument call(const QByteArray &method, const QString &path, const QJsonObject &body,
                       double *serviceMs = nullptr, double *cpuMs = nullptr)
    {
        QNetworkRequest request(QUrl(m_service.baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        request.setRawHeader("X-Timezone", "America/Sao_Paulo");
        // Empty until the sign-in has answered, so the first two calls go out without the header.
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Makes the asynchronous request a blocking call: events go on being handled here until
        // the reply has finished.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // "app;dur=1.23, cpu;dur=0.80": the time inside the service, and its processor time.
        const QList<QByteArray> timing = reply->rawHeader("Server-Timing").split(',');
        // Reads by position, not by name: part 0 is the service's time, part 1 the processor's.
        // "app;dur=1.23" gives 1.23. A missing part comes back empty and falls to the client's own
        // elapsed time, so the figure is then the whole round trip.
        auto duration = [&](qsizetype i) {
            const QByteArray part = timing.value(i);
            const qsizetype at = part.indexOf("dur=");
            return at >= 0 ? part.mid(at + 4).toDouble() : timer.nsecsElapsed() / 1e6;
        };
        if (serviceMs)
            *serviceMs = duration(0);
        if (cpuMs)
            *cpuMs = duration(1);
        // The HTTP status is not kept. A body that is not JSON becomes an empty document, which
        // callers notice as a missing token or as no drafts.
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        reply->deleteLater();
        return answer;
    }

private:
    // Declared before the service, so destroyed after it: the database file outlasts the service
    // that uses it.
    QTemporaryDir m_dir;
    EmbeddedService m_service;
    QNetworkAccessManager m_network;
    QByteArray m_token;
};

// Set by main() only once the service has started; null makes the service benchmarks report an
// error and leaves the in-process ones to run.
Service *service = nullptr;

// Only the message's own service time is reported; opening the conversation and the client's side
// of the call are left out.
void serviceTurn(benchmark::State &state, const QString &text)
{
    if (!service) {
        state.SkipWithError("the service did not start");
        return;
    }
    double cpuTotal = 0;
    for (auto _ : state) {
        // Each dump in a conversation of its own, so that none adds to a proposal.
        const QString id =
            service->call("POST", "/agent/conversations", {}).object().value("id").toString();
        double serviceMs = 0;
        double cpuMs = 0;
        const QJsonObject answer =
            service
                ->call("POST", "/agent/conversations/" + id + "/messages",
                       {{"content", text}, {"previewMode", true}}, &serviceMs, &cpuMs)
                .object();
        cpuTotal += cpuMs;
        // Any missing level of the answer gives an empty array, so a failed call counts 0 drafts
        // and ends in the error below.
        const qsizetype drafts =
            answer.value("assistantMessage")["metadata"]["drafts"].toArray().size();
        if (drafts != 10) {
            state.SkipWithError("the service did not propose ten drafts");
            break;
        }
        // The library wants seconds: 12 ms is passed as 0.012. It counts only because these
        // benchmarks are registered with UseManualTime.
        state.SetIterationTime(serviceMs / 1000.0);
    }
    // Passed as a sum, which kAvgIterations divides by the iterations: 80 ms over 100 turns shows
    // as 0.8.
    state.counters["service_cpu_ms"] =
        benchmark::Counter(cpuTotal, benchmark::Counter::kAvgIterations);
}

void BM_ServiceTurnTyped(benchmark::State &state)
{
    serviceTurn(state, kTyped);
}
void BM_ServiceTurnSpoken(benchmark::State &state)
{
    serviceTurn(state, kSpoken);
}
void BM_ServiceTurnDictated(benchmark::State &state)
{
    serviceTurn(state, kDictated);
}
BENCHMARK(BM_ServiceTurnTyped)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTurnSpoken)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTurnDictated)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    // The network calls and their event loops need the application object, so it comes before the
    // service.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Service running;
    if (running.start())
        service = &running;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
