#include "service/assistant/draftplanner.h"
#include "service/assistant/mavi.h"
#include "service/assistant/replies.h"
#include "service/assistant/understanding.h"

#include <QDateTime>
#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::assistant;

namespace {

const QTimeZone kZone("America/Sao_Paulo");
// Wednesday 16 December 2026, 09:07 in São Paulo; the first free quarter is 09:15.
const qint64 kNow = QDateTime(QDate(2026, 12, 16), QTime(9, 7), kZone).toMSecsSinceEpoch();

// "HH:MM-HH:MM" optionally followed by "@" and weekdays (0 = Sunday), e.g. "12:00-13:00@1,3".
planning::RoutineWindow pause(const QString &text)
{
    planning::RoutineWindow window;
    const QStringList parts = text.split(QLatin1Char('@'));
    const QStringList times = parts.first().split(QLatin1Char('-'));
    window.startMinute =
        QTime::fromString(times.at(0), QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 60000;
    window.endMinute =
        QTime::fromString(times.at(1), QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 60000;
    if (parts.size() > 1) {
        for (const QString &day : parts.at(1).split(QLatin1Char(',')))
            window.daysOfWeek.append(day.toInt());
    }
    return window;
}

// "HH:MM-HH:MM" today, or "YYYY-MM-DD HH:MM-HH:MM".
planning::Interval busy(const QString &text)
{
    QDate day(2026, 12, 16);
    QString times = text;
    if (text.contains(QLatin1Char(' '))) {
        day = QDate::fromString(text.section(QLatin1Char(' '), 0, 0), Qt::ISODate);
        times = text.section(QLatin1Char(' '), 1);
    }
    const QStringList ends = times.split(QLatin1Char('-'));
    return {QDateTime(day, QTime::fromString(ends.at(0), QStringLiteral("HH:mm")), kZone)
                .toMSecsSinceEpoch(),
            QDateTime(day, QTime::fromString(ends.at(1), QStringLiteral("HH:mm")), kZone)
                .toMSecsSinceEpoch()};
}

PlanningContext context(const QString &window, const QStringList &pauses, const QStringList &taken)
{
    PlanningContext context;
    context.zone = kZone;
    context.now = kNow;
    if (!window.isEmpty()) {
        const planning::RoutineWindow day = pause(window);
        context.dayStartMinute = day.startMinute;
        context.dayEndMinute = day.endMinute;
    }
    for (const QString &text : pauses)
        context.blocked.append(pause(text));
    for (const QString &text : taken)
        context.busy.append(busy(text));
    return context;
}

// "Title|group|kind|estimate|YYYY-MM-DD|HH:MM", with the last two empty when untimed.
QStringList describe(const QList<Item> &items,
                     const QList<std::optional<planning::Interval>> &placements)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        QString when = QStringLiteral("|");
        if (placements.at(i)) {
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, kZone);
            const QDateTime end = QDateTime::fromMSecsSinceEpoch(placements.at(i)->end, kZone);
            if (start.secsTo(end) != item.estimate * 60)
                return {QStringLiteral("slot length differs from estimate for ") + item.title};
            when = start.toString(QStringLiteral("yyyy-MM-dd|HH:mm"));
        }
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(item.title, item.group, item.type)
                     .arg(item.estimate)
                     .arg(when);
    }
    return lines;
}

} // namespace

class TestMavi : public QObject
{
    Q_OBJECT

private slots:
    void brainDumps_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("pauses");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("expected");
        const QStringList lunch{QStringLiteral("12:00-13:00")};

        QTest::newRow("commas, e, preciso, tenho, amanhã, quick reply")
            << "amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade, comprar "
               "presente da minha mãe e responder o Pedro"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Consulta|Saúde|standard|60|2026-12-17|10:00",
                           "Terminar a proposta do Andrade|Trabalho|standard|90|2026-12-16|09:15",
                           "Comprar presente da minha mãe|Pessoal|standard|30|2026-12-16|10:45",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:15"};
        QTest::newRow("list lines, também, explicit hour, user's own categories")
            << "- estudar inglês 1h\n- lavar a louça\n- também ligar pro dentista"
            << QStringList{"Estudos", "Casa"} << QString() << lunch << QStringList()
            << QStringList{"Estudar inglês|Estudos|standard|60|2026-12-16|09:15",
                           "Lavar a louça|Casa|standard|45|2026-12-16|10:15",
                           "Ligar pro dentista|Saúde|quick|5|2026-12-16|11:00"};
        QTest::newRow("minutes in the middle")
            << "estudar 30 minutos de espanhol" << QStringList() << QString() << lunch
            << QStringList() << QStringList{"Estudar espanhol|Estudo|standard|30|2026-12-16|09:15"};
        QTest::newRow("range, meia hora, uma hora e meia, evening, semicolons")
            << "reunião com o cliente das 14h às 16h; tenho que ler o contrato por meia hora; "
               "academia "
               "uma hora e meia à noite"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Reunião com o cliente|Trabalho|standard|120|2026-12-16|14:00",
                           "Ler o contrato|Trabalho|standard|30|2026-12-16|09:15",
                           "Academia|Saúde|standard|90|2026-12-16|18:00"};
        QTest::newRow("weekday, pagar is quick")
            << "na sexta pagar o boleto do condomínio" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Pagar o boleto do condomínio|Finanças|quick|5|2026-12-18|08:00"};
        QTest::newRow("dia 20")
            << "dia 20 levar o carro na revisão" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Levar o carro na revisão|Pessoal|standard|30|2026-12-20|08:00"};
        QTest::newRow("20/12 style date")
            << "22/12 entregar o relatório" << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Entregar o relatório|Trabalho|standard|90|2026-12-22|08:00"};
        QTest::newRow("semana que vem")
            << "semana que vem marcar o cabeleireiro" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Marcar o cabeleireiro|Pessoal|quick|5|2026-12-21|08:00"};
        QTest::newRow("depois de amanhã de manhã")
            << "depois de amanhã de manhã fazer a faxina" << QStringList() << QString() << lunch
            << QStringList() << QStringList{"Fazer a faxina|Casa|standard|60|2026-12-18|08:00"};
        QTest::newRow("10:30, 9h30, meio-dia, as 3 da tarde")
            << "10:30 call com a equipe\nalmoço com a Ana ao meio-dia\namanhã reunião 9h30\nàs "
               "3 da tarde buscar as crianças"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Call com a equipe|Trabalho|standard|60|2026-12-16|10:30",
                           "Almoço com a Ana|Social|standard|60|2026-12-16|12:00",
                           "Reunião|Trabalho|standard|60|2026-12-17|09:30",
                           "Buscar as crianças|Pessoal|standard|30|2026-12-16|15:00"};
        QTest::newRow("afternoon preference skips the lunch pause; morning preference")
            << "à tarde ir ao banco e hoje de manhã responder os e-mails" << QStringList()
            << QString() << lunch << QStringList()
            << QStringList{"Ir ao banco|Finanças|standard|30|2026-12-16|13:00",
                           "Responder os e-mails|Trabalho|quick|5|2026-12-16|09:15"};
        QTest::newRow("one errand with a list of things")
            << "comprar pão, leite e ovos" << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Comprar pão, leite e ovos|Pessoal|standard|30|2026-12-16|09:15"};
        QTest::newRow("a time already past today means tomorrow")
            << "às 8h correr no parque" << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Correr no parque|Saúde|standard|60|2026-12-17|08:00"};
        QTest::newRow("heading day applies to the list below it")
            << "Amanhã:\n- mercado\n- ligar pra minha avó" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Mercado|Casa|standard|60|2026-12-17|08:00",
                           "Ligar pra minha avó|Pessoal|quick|5|2026-12-17|09:00"};
        QTest::newRow("several lines with headings and a duration in brackets")
            << "Hoje: academia de manhã; reunião com a equipe às 14h; lavar roupa\nAmanhã\n- "
               "dentista 16h\n- pagar a fatura do cartão\nsexta entregar o relatório (leva 3h)"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Reunião com a equipe|Trabalho|standard|60|2026-12-16|14:00",
                           "Lavar roupa|Casa|standard|45|2026-12-16|10:15",
                           "Dentista|Saúde|standard|60|2026-12-17|16:00",
                           "Pagar a fatura do cartão|Finanças|quick|5|2026-12-17|08:00",
                           "Entregar o relatório|Trabalho|standard|180|2026-12-18|08:00"};
        QTest::newRow("small talk plans nothing")
            << "oi Mavi, tudo bem?" << QStringList() << QString() << lunch << QStringList()
            << QStringList();

        // Slot planning: the user's window, pauses by weekday, existing schedules, no room.
        QTest::newRow("window starts later")
            << "amanhã escrever o artigo" << QStringList() << QStringLiteral("10:30-18:00")
            << QStringList() << QStringList()
            << QStringList{"Escrever o artigo|Estudo|standard|90|2026-12-17|10:30"};
        QTest::newRow("pause on Wednesdays only")
            << "estudar para a prova e amanhã estudar para a prova" << QStringList() << QString()
            << QStringList{"09:00-11:00@3"} << QStringList()
            << QStringList{"Estudar para a prova|Estudo|standard|90|2026-12-16|11:00",
                           "Estudar para a prova|Estudo|standard|90|2026-12-17|08:00"};
        QTest::newRow("existing schedules are avoided")
            << "revisar o código e arrumar o quarto" << QStringList() << QString() << lunch
            << QStringList{"09:00-10:00", "10:45-12:00"}
            << QStringList{"Revisar o código|Trabalho|standard|90|2026-12-16|13:00",
                           "Arrumar o quarto|Casa|standard|45|2026-12-16|10:00"};
        QTest::newRow("no room left today")
            << "escrever o relatório e responder a Júlia" << QStringList()
            << QStringLiteral("08:00-09:30") << QStringList() << QStringList()
            << QStringList{"Escrever o relatório|Trabalho|standard|90||",
                           "Responder a Júlia|Pessoal|quick|5|2026-12-16|09:15"};
    }
    void followUps_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        const QString day = QStringLiteral("academia, terminar o relatório e responder o Pedro");
        QTest::newRow("a time for one item moves only that item")
            << day << "coloca a academia às 18h" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|18:00",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("removing an item keeps the others where they were")
            << day << "tira o Pedro" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"};
        QTest::newRow("a new day for one item")
            << "consulta às 10h amanhã e comprar remédio"
            << "a consulta é na sexta" << int(Turn::Kind::Edited)
            << QStringList{"Consulta|Saúde|standard|60|2026-12-18|10:00",
                           "Comprar remédio|Saúde|standard|30|2026-12-16|09:15"};
        QTest::newRow("a new duration re-plans that item")
            << day << "o relatório leva 2 horas" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|120|2026-12-16|13:00",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("more items extend the proposal")
            << day << "também preciso ligar pra minha irmã" << int(Turn::Kind::New)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45",
                           "Ligar pra minha irmã|Pessoal|quick|5|2026-12-16|11:50"};
        QTest::newRow("rejecting asks what to change and keeps the proposal")
            << day << "Quero ajustar essas tarefas" << int(Turn::Kind::Adjust)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("agreeing")
            << day << "Pode confirmar" << int(Turn::Kind::Confirm)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("a vague move asks which item")
            << day << "Mover algo pra amanhã" << int(Turn::Kind::NotFound)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("a duration for something not proposed adds nothing")
            << day << "a reunião leva 2 horas" << int(Turn::Kind::NotFound)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("thanks plans nothing")
            << day << "obrigada!" << int(Turn::Kind::Nothing)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
    }
    void followUps()
    {
        QFETCH(QString, first);
        QFETCH(QString, followUp);
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        const PlanningContext days = context(QString(), {QStringLiteral("12:00-13:00")}, {});
        QList<Item> proposal = understand(first, days.today(), {});
        planItems(proposal, days);
        // What the next turn reads back from storage.
        QList<Item> stored;
        for (const Item &item : proposal)
            stored.append(Item::fromJson(item.toJson()));
        Turn turn = interpret(followUp, stored, days.today(), {});
        const auto placements = planItems(turn.items, days);
        if (qEnvironmentVariableIsSet("MAVI_DEBUG"))
            qDebug().noquote() << describe(turn.items, placements).join(QLatin1Char('\n'));
        QCOMPARE(int(turn.kind), kind);
        QCOMPARE(describe(turn.items, placements), expected);
    }

    void replySaysWhatDidNotFit()
    {
        const PlanningContext days = context(QStringLiteral("08:00-09:30"), {}, {});
        Turn turn = interpret(QStringLiteral("escrever o relatório e responder a Júlia"), {},
                              days.today(), {});
        const auto placements = planItems(turn.items, days);
        const ReplyText reply = composeReply(turn, turn.items, placements, days, false);
        QVERIFY2(reply.content.contains(QStringLiteral(
                     "Não encontrei espaço livre para **Escrever o relatório** hoje")),
                 qPrintable(reply.content));
        QVERIFY(reply.content.contains(QStringLiteral("**Responder a Júlia** — hoje às 9h15")));
        QVERIFY(!reply.suggestions.isEmpty() && reply.suggestions.size() <= 3);
        QCOMPARE(conversationTitle(turn.items, QString()),
                 QStringLiteral("Escrever o relatório e responder a Júlia"));
    }

    void categoryHabitsAreAWish()
    {
        PlanningContext days = context(QString(), {}, {});
        days.preferred.insert(QStringLiteral("saúde"), pause(QStringLiteral("18:00-20:00")));
        QList<Item> items = understand(QStringLiteral("academia"), days.today(), {});
        QCOMPARE(describe(items, planItems(items, days)),
                 QStringList{"Academia|Saúde|standard|60|2026-12-16|18:00"});
        days.busy.append(busy(QStringLiteral("18:00-20:00")));
        items = understand(QStringLiteral("academia"), days.today(), {});
        QCOMPARE(describe(items, planItems(items, days)),
                 QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15"});
        // A part of the day the user asked for is kept even when it is full.
        items = understand(QStringLiteral("academia à noite"), days.today(), {});
        days.dayEndMinute = 20 * 60;
        QCOMPARE(describe(items, planItems(items, days)),
                 QStringList{"Academia|Saúde|standard|60||"});
    }

    void brainDumps()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, categories);
        QFETCH(QString, window);
        QFETCH(QStringList, pauses);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, expected);
        const PlanningContext days = context(window, pauses, taken);
        QList<Item> items = understand(input, days.today(), categories);
        const auto placements = planItems(items, days);
        if (qEnvironmentVariableIsSet("MAVI_DEBUG"))
            qDebug().noquote() << describe(items, placements).join(QLatin1Char('\n'));
        QCOMPARE(describe(items, placements), expected);
    }
};

QTEST_GUILESS_MAIN(TestMavi)
#include "tst_mavi.moc"
