/*
 * Checks how Portuguese messages become planned tasks, from the text to the time slots and, in
 * some tests, to the wording of the reply. A message goes through understand() or interpret() to
 * give items, planItems() pairs those items with optional slots, and composeReply() turns both
 * into an answer. Expectations are written as strings with "|" between fields: describe() renders
 * a plan for exact comparison, while score() matches items in any order against looser patterns.
 * The clock, time zone and day window come from context(), so results do not depend on when or
 * where the tests run. The corpus tests add their scores to members of the test object, and
 * cleanupTestCase() prints them at the end of the run.
 */
#include "service/assistant/draftplanner.h"
#include "service/assistant/mavi.h"
#include "service/assistant/replies.h"
#include "service/assistant/understanding.h"

#include <QDateTime>
#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::assistant;

namespace {

// kNow is built from this zone, so the zone has to stay defined before it: objects at namespace
// scope in one source file are initialised from top to bottom. The helpers below convert in the
// same zone, which keeps "09:15" at 09:15 whatever the machine's own zone is.
const QTimeZone kZone("America/Sao_Paulo");
// Wednesday 16 December 2026, 09:07 in São Paulo; the first free quarter is 09:15.
const qint64 kNow = QDateTime(QDate(2026, 12, 16), QTime(9, 7), kZone).toMSecsSinceEpoch();

// "HH:MM-HH:MM" optionally followed by "@" and weekdays (0 = Sunday), e.g. "12:00-13:00@1,3".
planning::RoutineWindow pause(const QString &text)
{
    // The text is split without any check of its form, so it must hold a dash with a time on both
    // sides; times.at(1) has nothing to read otherwise.
    planning::RoutineWindow window;
    // For "12:00-13:00@1,3" the parts are "12:00-13:00" and "1,3". Without an "@" there is a
    // single part and first() is the whole text.
    const QStringList parts = text.split(QLatin1Char('@'));
    const QStringList times = parts.first().split(QLatin1Char('-'));
    // Milliseconds since midnight become minutes: 12:00 is 43,200,000 ms, and divided by 60,000
    // that is 720.
    window.startMinute =
        QTime::fromString(times.at(0), QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 60000;
    // The latest end that can be written is 23:59. QTime has no 24:00, and an unreadable time
    // counts as 0 milliseconds, so the window would end at minute 0.
    window.endMinute =
        QTime::fromString(times.at(1), QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 60000;
    // With no "@" the weekday list stays empty. The rows rely on such a pause holding on different
    // days, as lunch does on both the 16th and the 17th.
    if (parts.size() > 1) {
        // "09:00-11:00@3" appends 3, a Wednesday. toInt() gives 0 for text that is not a number,
        // and 0 is Sunday in this numbering.
        for (const QString &day : parts.at(1).split(QLatin1Char(',')))
            window.daysOfWeek.append(day.toInt());
    }
    return window;
}

// "HH:MM-HH:MM" today, or "YYYY-MM-DD HH:MM-HH:MM".
planning::Interval busy(const QString &text)
{
    // Must be the same date as the one in kNow; rows that give hours alone would otherwise take up
    // time on another day than the planned one.
    QDate day(2026, 12, 16);
    QString times = text;
    // The space tells the two forms apart. The date has dashes of its own, so it is cut off before
    // the split at the dash: "2026-12-17 09:00-10:00" leaves "09:00-10:00" in times.
    if (text.contains(QLatin1Char(' '))) {
        day = QDate::fromString(text.section(QLatin1Char(' '), 0, 0), Qt::ISODate);
        times = text.section(QLatin1Char(' '), 1);
    }
    // Two elements are read below, so the remaining text needs a dash with a time on each side.
    const QStringList ends = times.split(QLatin1Char('-'));
    // The braces fill the interval in the order start, end, both as milliseconds since the epoch.
    // 09:00-10:00 gives two values that lie 3,600,000 apart.
    return {QDateTime(day, QTime::fromString(ends.at(0), QStringLiteral("HH:mm")), kZone)
                .toMSecsSinceEpoch(),
            QDateTime(day, QTime::fromString(ends.at(1), QStringLiteral("HH:mm")), kZone)
                .toMSecsSinceEpoch()};
}

// Builds the fixed planning situation of a test from short strings. An empty window leaves the day
// bounds at the defaults of PlanningContext, which the rows take to be 08:00 to 22:00; pauses and
// taken may be empty lists.
PlanningContext context(const QString &window, const QStringList &pauses, const QStringList &taken)
{
    PlanningContext context;
    // Zone and current time are both set here and not read from the system. Expected dates such as
    // 2026-12-17 for "amanhã" depend on it.
    context.zone = kZone;
    context.now = kNow;
    if (!window.isEmpty()) {
        // pause() serves as the parser here because a window has the same form: "10:30-18:00"
        // gives 630 and 1080. Weekdays after an "@" would be parsed but not used.
        const planning::RoutineWindow day = pause(window);
        context.dayStartMinute = day.startMinute;
        context.dayEndMinute = day.endMinute;
    }
    // Pauses are kept as minutes of the day with optional weekdays, so one entry can apply to
    // several days.
    for (const QString &text : pauses)
        context.blocked.append(pause(text));
    // Taken times are instants on one date, unlike the pauses, so they go through busy() and into
    // a list of their own.
    for (const QString &text : taken)
        context.busy.append(busy(text));
    return context;
}

// "Title|group|kind|estimate|YYYY-MM-DD|HH:MM", with the last two empty when untimed.
QStringList describe(const QList<Item> &items,
                     const QList<std::optional<planning::Interval>> &placements)
{
    // Needs one placement for each item, at the same index; an item without a slot is an empty
    // optional, not a missing entry. The order of the lines is the order of the items, so an exact
    // comparison also checks that order.
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        // A lone separator stands for an empty date and an empty time. An untimed item then ends
        // in two bars, as in "Correr|Saúde|standard|60||", and keeps the same number of fields as
        // a timed one.
        QString when = QStringLiteral("|");
        if (placements.at(i)) {
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, kZone);
            const QDateTime end = QDateTime::fromMSecsSinceEpoch(placements.at(i)->end, kZone);
            // Compares seconds with minutes times 60: an estimate of 90 needs a slot of 5,400
            // seconds. On a mismatch the whole result is replaced by one line naming the item, so
            // the comparison with the expected rows fails and shows which item it was.
            if (start.secsTo(end) != item.estimate * 60)
                return {QStringLiteral("slot length differs from estimate for ") + item.title};
            // The bar inside the format is copied as it stands, so this one string fills both the
            // date and the time field, for example "2026-12-16|09:15".
            when = start.toString(QStringLiteral("yyyy-MM-dd|HH:mm"));
        }
        // The first arg() call fills three markers at once, and the two after it each fill the
        // lowest marker still left, %4 and then %5. Their order therefore decides which field gets
        // the estimate and which the time.
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(item.title, item.group, item.type)
                     .arg(item.estimate)
                     .arg(when);
    }
    return lines;
}

// One expected item of the informal corpus, "Title|YYYY-MM-DD|time|minutes" with an optional
// "|group". time: empty when the dump gives none (anywhere that day), "HH:MM" exactly, or
// "HH:MM..HH:MM" for a start within that range; minutes: "*" when the dump does not say.
// Titles of dictated dumps are compared without case: a recogniser capitalises names in one
// form and not in the other.
bool itemIsRight(const QString &expected, const Item &item,
                 const std::optional<planning::Interval> &slot, const PlanningContext &days,
                 Qt::CaseSensitivity titleCase)
{
    // "Reuniao|2026-12-17|10:00|*" gives four fields, and a trailing "|Trabalho" adds a fifth. A
    // bar cannot be part of an expected title.
    const QStringList fields = expected.split(QLatin1Char('|'));
    // A row with too few fields matches nothing, so a typing slip in the table shows up as a
    // missed item and at() is not called past the end. The title must be equal as a whole, accents
    // included; letter case is up to the caller.
    if (fields.size() < 4 || item.title.compare(fields.at(0), titleCase) != 0)
        return false;
    // Without a slot this is an invalid date and time. It is not read in that case: the day comes
    // from itemDay(), and a row that names a time is refused before start.time().
    const QDateTime start = slot ? QDateTime::fromMSecsSinceEpoch(slot->start, kZone) : QDateTime();
    // An item that got no slot can still be right about its day, so a row with an empty time field
    // does not depend on whether there was room.
    const QDate day = slot ? start.date() : itemDay(item, days);
    if (day != QDate::fromString(fields.at(1), Qt::ISODate))
        return false;
    const QString time = fields.at(2);
    if (!time.isEmpty()) {
        // A row that asks for an hour cannot be met by an item left untimed.
        if (!slot)
            return false;
        const QTime at = start.time();
        // "08:00..12:00" splits into two times, and a plain "10:00" into one. The size of the list
        // then selects an exact or a ranged comparison.
        const QStringList range = time.split(QStringLiteral(".."));
        const QTime from = QTime::fromString(range.first(), QStringLiteral("HH:mm"));
        // The range includes its first time and excludes its last: "08:00..12:00" takes a start at
        // 08:00 or 11:45 but not at 12:00. It bounds the start alone, so a one-hour task that
        // begins at 17:30 still fits "16:00..18:00".
        if (range.size() == 1
                ? at != from
                : at < from || at >= QTime::fromString(range.last(), QStringLiteral("HH:mm")))
            return false;
    }
    // With "*" the estimate is not looked at. Any other text is compared as a number of minutes,
    // so "90" needs an estimate of exactly 90.
    if (fields.at(3) != QLatin1String("*") && item.estimate != fields.at(3).toInt())
        return false;
    // The group is checked just for rows that carry a fifth field, and with exact letter case even
    // when titles are compared without it.
    return fields.size() < 5 || item.group == fields.at(4);
}

// How many of the expected items came out fully right, out of the expected ones or of
// what came out, whichever is more (a task split in two costs as much as one missed).
struct Score
{
    // Rises by one for each expected row that found an item of its own.
    int right = 0;
    int total = 0;
    // Text for the failure message. score() fills it when right is below total and leaves it empty
    // otherwise.
    QString mismatch;

    // Adds the two counts and leaves mismatch alone, so a running total holds no text from single
    // rows. Adding 1 of 1 to 2 of 3 gives 3 of 4.
    Score &operator+=(const Score &other)
    {
        right += other.right;
        total += other.total;
        return *this;
    }
};

// Matches without regard to order: each expected row takes the first unused item that satisfies
// it, and the item is then spent. Two equal expected rows therefore need two items. Expects
// placements to have one entry per item, as planItems() returns them here.
Score score(const QStringList &expected, const QList<Item> &items,
            const QList<std::optional<planning::Interval>> &placements, const PlanningContext &days,
            Qt::CaseSensitivity titleCase = Qt::CaseSensitive)
{
    Score result;
    // Taking the larger count makes surplus items cost something: with two expected rows, both
    // matched, and three items the result is 2 of 3, which the tests treat as wrong. Nothing
    // expected and nothing found gives 0 of 0, which passes.
    result.total = int(std::max(expected.size(), items.size()));
    // One flag per item, so that an item cannot answer for two expected rows.
    QList<bool> used(items.size(), false);
    QStringList missed;
    for (const QString &wanted : expected) {
        bool found = false;
        // The loop also stops once a match is found; without that test a single row could use up
        // several items.
        for (qsizetype i = 0; i < items.size() && !found; ++i) {
            if (!used.at(i) &&
                itemIsRight(wanted, items.at(i), placements.at(i), days, titleCase)) {
                used[i] = true;
                found = true;
            }
        }
        if (found)
            ++result.right;
        else
            missed << wanted;
    }
    // Also true when each expected row was matched but there were extra items. The missed part is
    // then empty and the surplus shows in the list of what was got.
    if (result.right < result.total) {
        QStringList got;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const QDateTime start =
                placements.at(i) ? QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, kZone)
                                 : QDateTime();
            // Written in the same field order as the expected rows, so the two lists can be
            // compared by eye. It shows the actual start, estimate and group even where the row
            // leaves them open, and the day from itemDay() when there is no slot.
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(item.title,
                            (placements.at(i) ? start.date() : itemDay(item, days))
                                .toString(Qt::ISODate),
                            placements.at(i) ? start.toString(QStringLiteral("HH:mm")) : QString())
                       .arg(item.estimate)
                       .arg(item.group);
        }
        result.mismatch =
            QStringLiteral("missed:\n  %1\ngot:\n  %2")
                .arg(missed.join(QStringLiteral("\n  ")), got.join(QStringLiteral("\n  ")));
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls each test once per row
// of the function with the same name plus "_data". All of them run on one object, which is why the
// scores kept in members survive from row to row and are still there for cleanupTestCase().
class TestMavi : public QObject
{
    Q_OBJECT

    Score m_informal;
    // Counts whole turns and not items: each follow-up adds 0 or 1 to right and 1 to total.
    Score m_followUps;
    // Items of the dictated rows whose names do not start with "held-out", with the raw and the
    // punctuated form counted separately.
    Score m_dictated;
    // Items of the "held-out" rows, kept apart so that their rate is not mixed with that of the
    // rows the reading was developed on.
    Score m_heldOut;

private slots:
    // The informal corpus: dumps typed fast (no accents, abbreviations) or dictated (no
    // punctuation), as people send them. Today is Wednesday 2026-12-16 at 09:07; amanhã is
    // 17, sexta 18, sábado 19, domingo 20, segunda 21, quarta que vem 23. The day runs
    // 08:00-22:00 unless the row says otherwise, with lunch 12:00-13:00. `known` says why a row
    // is still not read right; such a row is expected to fail until it is.
    void informalDumps_data()
    {
        // The columns have to be declared in the order in which the lambda below streams its
        // values, with the same types, and the test fetches them by these names.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("known");
        // The window and the known problem come last because most rows need neither. To give a
        // known problem a row must also pass a window, for which an empty QString() means the
        // default day.
        auto row = [](const char *name, const QString &input, const QStringList &expected,
                      const QString &window = QString(), const QString &known = QString()) {
            QTest::newRow(name) << input << window << expected << known;
        };

        // A day said once before a list.
        row("amanha: list", "amanha: mercado, farmacia e lavar o carro",
            {"Mercado|2026-12-17||*", "Farmacia|2026-12-17||*", "Lavar o carro|2026-12-17||*"});
        // "Umas 3h" after a task is a length, 180 minutes, and not three o'clock. "Cedo" is held
        // to the exact start of the window, 08:00, whereas "de manha" in later rows accepts a
        // range.
        row("amn cedo, dps, umas 3h",
            "amn cedo academia dps trabalhar no relatorio umas 3h e ligar pro contador",
            {"Academia|2026-12-17|08:00|*", "Trabalhar no relatorio|2026-12-17||180",
             "Ligar pro contador|2026-12-17||*"});
        // The day said at the start has to reach all three tasks, while "as 10 e meia" belongs to
        // the first alone. The afternoon is accepted from 12:00, although the lunch pause keeps
        // the planner from using the hour before 13:00 for a task without a set time.
        row("spoken: amanha then depois and a tarde",
            "entao amanha eu tenho que levar o cachorro no veterinario as 10 e meia depois passar "
            "no mercado e a tarde terminar a apresentacao do cliente",
            {"Levar o cachorro no veterinario|2026-12-17|10:30|*",
             "Passar no mercado|2026-12-17||*",
             "Terminar a apresentacao do cliente|2026-12-17|12:00..18:00|*"});
        // 1h30 is 60 + 30 = 90 minutes. "Meio-dia e meia" is 12:30, in the middle of the lunch
        // pause: a time the user names is expected to win over the pause.
        row("hj: list with por 1h30 and meio-dia e meia",
            "hj: responder os emails, revisar o contrato do fornecedor por 1h30 e almoco com a Bia "
            "meio-dia e meia",
            {"Responder os emails|2026-12-16||*", "Revisar o contrato do fornecedor|2026-12-16||90",
             "Almoco com a Bia|2026-12-16|12:30|*"});
        // A part of the day in front of the colon holds for each task of the list, not just the
        // first.
        row("sabado de manha: list",
            "sabado de manha: feira, lavar roupa e arrumar o quarto das criancas",
            {"Feira|2026-12-19|08:00..12:00|*", "Lavar roupa|2026-12-19|08:00..12:00|*",
             "Arrumar o quarto das criancas|2026-12-19|08:00..12:00|*"});
        // The hour at the end must attach to the last task and leave the two before it open.
        // Monday is the coming one, five days ahead.
        row("segunda: list with a bare hour",
            "segunda: mandar nf pro cliente, pagar o das e reuniao de planejamento as 10",
            {"Mandar nf pro cliente|2026-12-21||*", "Pagar o das|2026-12-21||*",
             "Reuniao de planejamento|2026-12-21|10:00|*"});
        row("sexta feira: list",
            "sexta feira: pagar a escola, cancelar a assinatura da academia e marcar o pediatra",
            {"Pagar a escola|2026-12-18||*", "Cancelar a assinatura da academia|2026-12-18||*",
             "Marcar o pediatra|2026-12-18||*"});
        row("hj a noite: list",
            "hj a noite: lavar a louca, passar a roupa do trabalho e separar o lixo reciclavel",
            {"Lavar a louca|2026-12-16|18:00..22:00|*",
             "Passar a roupa do trabalho|2026-12-16|18:00..22:00|*",
             "Separar o lixo reciclavel|2026-12-16|18:00..22:00|*"});
        // "Semana que vem" names no weekday; the rows expect the Monday of the next week, the
        // 21st.
        row("semana que vem: list", "semana que vem: renovar a cnh e marcar o oftalmo",
            {"Renovar a cnh|2026-12-21||*", "Marcar o oftalmo|2026-12-21||*"});
        // Here each hour stands in front of its task. The 13h appointment begins at the minute the
        // lunch pause ends.
        row("amanha: clock list",
            "amanha: 8h academia, 10hs reuniao com a Carla, 13h almoco com o Rafa e 16h buscar o "
            "carro na oficina",
            {"Academia|2026-12-17|08:00|*", "Reuniao com a Carla|2026-12-17|10:00|*",
             "Almoco com o Rafa|2026-12-17|13:00|*",
             "Buscar o carro na oficina|2026-12-17|16:00|*"});
        // The reverse of the row before: each hour follows its task. The last task must not take
        // over the 11h that stands just before it.
        row("amanha: times after the tasks",
            "amanha: ligar pro banco 9h, medico 11h e buscar o exame",
            {"Ligar pro banco|2026-12-17|09:00|*", "Medico|2026-12-17|11:00|*",
             "Buscar o exame|2026-12-17||*"});
        // The task in the middle has no hour, and neither the 9h before it nor the 15h after it
        // may be given to it.
        row("amanha: 9h, a task, 15h",
            "amanha: 9h reuniao com a gestora, revisar os tickets e 15h entrevista com candidato",
            {"Reuniao com a gestora|2026-12-17|09:00|*", "Revisar os tickets|2026-12-17||*",
             "Entrevista com candidato|2026-12-17|15:00|*"});
        // The reason after "pq" is left out of the title, and the "ontem" inside it must not shift
        // the day. "De tarde" applies to both tasks.
        row("de tarde before two tasks",
            "agora de tarde tenho q revisar o pull request do joao e responder o cliente pq ele "
            "cobrou ontem",
            {"Revisar o pull request do joao|2026-12-16|12:00..18:00|*",
             "Responder o cliente|2026-12-16|12:00..18:00|*"});

        // Run-on speech.
        row("spoken: hoje, ai depois, a noite",
            "bom dia mavi hoje eu preciso terminar o tcc umas 3 horas ai depois eu vou na academia "
            "e a noite jantar com a minha mae",
            {"Terminar o tcc|2026-12-16||180", "Ir na academia|2026-12-16||*",
             "Jantar com a minha mae|2026-12-16|18:00..22:00|*"});
        // Spoken forms such as "eu levo" and "vou no" are expected as infinitives in the titles.
        // "Depois do almoco" sets a range from 13:00, a plain "depois" sets no hour the row
        // checks, and the exact 19h narrows down "a noite".
        row("spoken: morning, depois, depois do almoco, a noite",
            "amanha de manha eu levo as criancas na escola depois vou no mercado e depois do "
            "almoco preciso ir no cartorio e a noite aula de ingles as 19h",
            {"Levar as criancas na escola|2026-12-17|08:00..12:00|*", "Ir no mercado|2026-12-17||*",
             "Ir no cartorio|2026-12-17|13:00..18:00|*", "Aula de ingles|2026-12-17|19:00|*"});
        // The greeting and the closing "so isso" must vanish without becoming a task or part of a
        // title. "Pra comprar o remedio" stays with its errand, although it contains a second
        // verb.
        row("spoken: oi mavi ... so isso",
            "oi mavi entao amanha eu preciso ir no medico as 9 depois tenho que passar na farmacia "
            "pra comprar o remedio e tambem ligar pra minha irma e a tarde eu quero estudar umas "
            "duas horas so isso",
            {"Ir no medico|2026-12-17|09:00|*",
             "Passar na farmacia pra comprar o remedio|2026-12-17||*",
             "Ligar pra minha irma|2026-12-17||*", "Estudar|2026-12-17|12:00..18:00|120"});
        row("spoken: tipo, ne, e tb",
            "tipo hj eu tenho que fazer o orcamento da reforma ne e tb ver a parada do seguro do "
            "carro",
            {"Fazer o orcamento da reforma|2026-12-16||*",
             "Ver a parada do seguro do carro|2026-12-16||*"});
        // Neither the missing commas nor the "e" before the last thing to buy may split the
        // errand. The "e depois" after it does.
        row("spoken: a list of groceries stays one errand",
            "tenho que ir no mercado comprar arroz feijao e cafe e depois buscar a roupa na "
            "lavanderia",
            {"Ir no mercado comprar arroz feijao e cafe|2026-12-16||*",
             "Buscar a roupa na lavanderia|2026-12-16||*"});
        // Nothing but the next infinitive marks where the second task starts, so the text has to
        // be cut at "levar".
        row("spoken: verbs without e",
            "limpar a geladeira levar o lixo pra fora e regar as plantas",
            {"Limpar a geladeira|2026-12-16||*", "Levar o lixo pra fora|2026-12-16||*",
             "Regar as plantas|2026-12-16||*"});
        // The row checks that both tasks are found and that the second does not inherit the
        // evening. It does not check that the dishes come before the film.
        row("spoken: antes disso", "a noite ver o filme com a Lu e antes disso lavar a louca",
            {"Ver o filme com a Lu|2026-12-16|18:00..22:00|*", "Lavar a louca|2026-12-16||*"});
        // "Umas 2 horas" is 120 minutes for the slides. "Depois do almoco" and "no fim da tarde"
        // each belong to the task that follows them, giving starts from 13:00 and from 16:00.
        row("spoken: reuniao, depois do almoco, fim da tarde",
            "amanha eu tenho reuniao as 10 e depois do almoco preciso terminar os slides por umas "
            "2 "
            "horas e no fim da tarde pegar minha filha no ingles",
            {"Reuniao|2026-12-17|10:00|*", "Terminar os slides|2026-12-17|13:00..18:00|120",
             "Pegar minha filha no ingles|2026-12-17|16:00..18:00|*"});
        row("spoken: dentista, depois, e a tarde",
            "amanha 9h dentista depois ir no banco e a tarde mercado",
            {"Dentista|2026-12-17|09:00|*", "Ir no banco|2026-12-17||*",
             "Mercado|2026-12-17|12:00..18:00|*"});
        // "Rapidinho" has to leave the title, but the row does not ask for a certain length. The
        // 4h of the second task are 240 minutes.
        row("spoken: rapidinho and dps",
            "responder os emails rapidinho e dps focar no projeto novo umas 4h",
            {"Responder os emails|2026-12-16||*", "Focar no projeto novo|2026-12-16||240"});
        row("e depois", "lavar o banheiro uns 40min e depois estender a roupa",
            {"Lavar o banheiro|2026-12-16||40", "Estender a roupa|2026-12-16||*"});
        row("e depois do almoco",
            "pegar as encomendas no correio e depois do almoco cortar o cabelo",
            {"Pegar as encomendas no correio|2026-12-16||*",
             "Cortar o cabelo|2026-12-16|13:00..18:00|*"});
        // The second task is said later but happens earlier. Its 07:00 lies before the window
        // opens at 08:00 and is kept because the user named it.
        row("antes disso with two clock times",
            "amanha tenho consulta com a nutricionista as 8h30 e antes disso fazer o exame de "
            "sangue "
            "as 7h",
            {"Consulta com a nutricionista|2026-12-17|08:30|*",
             "Fazer o exame de sangue|2026-12-17|07:00|*"});

        // Clock forms.
        row("10hrs", "10hrs reuniao com o time de marketing",
            {"Reuniao com o time de marketing|2026-12-16|10:00|*"});
        // The hour comes first and the day last, and both must be removed from the title. 06:30 is
        // outside the day window and still expected as said.
        row("6h30 outside the window", "6h30 correr no parque amanha",
            {"Correr no parque|2026-12-17|06:30|*"});
        // "Da tarde" moves 3:30 by twelve hours to 15:30.
        row("3 e meia da tarde", "dentista na sexta as 3 e meia da tarde",
            {"Dentista|2026-12-18|15:30|*"});
        row("10 e meia and 14h30", "10 e meia call com fornecedor e 14h30 dentista",
            {"Call com fornecedor|2026-12-16|10:30|*", "Dentista|2026-12-16|14:30|*"});
        // Two numbers with different meanings: "7 da manha" is the start, 07:00, and "1h e meia"
        // the length, 60 + 30 = 90 minutes.
        row("7 da manha outside the window", "amanha 7 da manha academia 1h e meia",
            {"Academia|2026-12-17|07:00|90"});
        row("meio dia", "almoco com o pessoal do trabalho meio dia",
            {"Almoco com o pessoal do trabalho|2026-12-16|12:00|*"});
        // Today is Wednesday, so "quinta" is tomorrow, the 17th.
        row("quinta 10h", "corte de cabelo quinta 10h", {"Corte de cabelo|2026-12-17|10:00|*"});
        // With the "h" the hour is taken as written, 06:00. The bare "as 6" a few rows below means
        // 18:00; the two rows together pin down that difference.
        row("treino 6h", "treino amanha 6h", {"Treino|2026-12-17|06:00|*"});
        row("bare as 5 is the afternoon", "anota ai buscar o pedro na escola as 5",
            {"Buscar o pedro na escola|2026-12-16|17:00|*"});
        // Six in the morning lies before the window starts at 08:00, so the bare hour moves to 6 +
        // 12 = 18:00.
        row("bare as 6 before the window is the evening", "amanha as 6 academia",
            {"Academia|2026-12-17|18:00|*"});
        row("bare as 4", "amanha as 4 reuniao de pais na escola",
            {"Reuniao de pais na escola|2026-12-17|16:00|*"});
        // The same words as a default day would read as 19:00. The window passed here opens at
        // 06:00, so seven in the morning is inside it and stays 07:00.
        row("bare as 7 inside an early window", "amanha as 7 academia",
            {"Academia|2026-12-17|07:00|*"}, QStringLiteral("06:00-22:00"));
        // The counterpart of the row above: with the default window 07:00 is too early, and 7 + 12
        // gives 19:00.
        row("bare as 7 before the window", "ir na academia as 7 amanha",
            {"Ir na academia|2026-12-17|19:00|*"});
        row("20h at night", "hj de noite tenho aula de violao as 20h",
            {"Aula de violao|2026-12-16|20:00|*"});
        row("domingo meio dia", "domingo almoco na casa da minha sogra meio dia",
            {"Almoco na casa da minha sogra|2026-12-20|12:00|*"});

        // Parts of the day.
        row("fim da tarde, uns 40 min", "fim da tarde caminhada no parque uns 40 min",
            {"Caminhada no parque|2026-12-16|16:00..18:00|40"});
        // Day, part of the day and length all come before the task, and the linking "de" must go
        // as well, so that the title is just "Meditacao". "Cedo" asks for 08:00 exactly.
        row("de manha cedo, meia hora", "amanha de manha cedo meia hora de meditacao",
            {"Meditacao|2026-12-17|08:00|30"});
        // The opening "n posso esquecer de" is a reminder phrase and not part of the task; the day
        // and the part of the day are found at the end.
        row("amanha de manha", "n posso esquecer de tomar a vacina da gripe amanha de manha",
            {"Tomar a vacina da gripe|2026-12-17|08:00..12:00|*"});
        row("amanha cedo at the end",
            "me lembra de mandar o curriculo pra vaga da empresa amanha cedo",
            {"Mandar o curriculo pra vaga da empresa|2026-12-17|08:00|*"});
        row("a noite at the end", "tb quero ler um pouco a noite",
            {"Ler um pouco|2026-12-16|18:00..22:00|*"});
        row("dps do almoco", "dps do almoco ir na academia",
            {"Ir na academia|2026-12-16|13:00..18:00|*"});
        // On separate lines the hints stay on their own line: 18h does not reach the call below
        // it, and "de manha" does not reach back. Today the morning really starts at 09:15, which
        // is inside the accepted range.
        row("de manha on one line of a list",
            "mercado\nacademia as 18h\nligar pra Ana\nlavar roupa de manha",
            {"Mercado|2026-12-16||*", "Academia|2026-12-16|18:00|*", "Ligar pra Ana|2026-12-16||*",
             "Lavar roupa|2026-12-16|08:00..12:00|*"});

        // Durations.
        row("pelo menos duas horas, depois do almoco",
            "preciso estudar pra prova de calculo pelo menos duas horas e fazer a lista de "
            "exercicios e depois do almoco ir no banco",
            {"Estudar pra prova de calculo|2026-12-16||120",
             "Fazer a lista de exercicios|2026-12-16||*", "Ir no banco|2026-12-16|13:00..18:00|*"});
        // Each length goes to the task in front of it. "Meia hora" is 30 minutes, and the commas
        // alone separate the tasks.
        row("three durations, three items", "piano 1h, ingles meia hora e leitura 20 min",
            {"Piano|2026-12-16||60", "Ingles|2026-12-16||30", "Leitura|2026-12-16||20"});
        // The whole phrase "deve levar umas 2h" is about the length and leaves nothing in the
        // title.
        row("deve levar umas 2h", "relatorio mensal deve levar umas 2h",
            {"Relatorio mensal|2026-12-16||120"});
        // The 11 is a time and the 45 a length; the words between them must not stay in the title.
        row("mais ou menos 45 min", "reuniao de alinhamento as 11 mais ou menos 45 min",
            {"Reuniao de alinhamento|2026-12-16|11:00|45"});
        // "Duas horas" before "de" is a length and not two o'clock, so the start is left open.
        row("duas horas de", "sabado duas horas de ingles", {"Ingles|2026-12-19||120"});
        row("por pelo menos 1h30",
            "fazer a declaracao do imposto de renda por pelo menos 1h30 no domingo",
            {"Fazer a declaracao do imposto de renda|2026-12-20||90"});
        row("two tasks, two durations", "arrumar o armario umas 2 horas e correr 40 min",
            {"Arrumar o armario|2026-12-16||120", "Correr|2026-12-16||40"});

        // Abbreviations and filler.
        row("hj, sem falta, msg",
            "pagar o aluguel hj sem falta e mandar msg pro seu jorge sobre o chuveiro",
            {"Pagar o aluguel|2026-12-16||*",
             "Mandar msg pro seu jorge sobre o chuveiro|2026-12-16||*"});
        // The reason that starts at "pq" ends before "e comprar pao", which is a task again.
        // Dropping everything after "pq" would lose the third item.
        row("hj, tenho q, pq",
            "hj tenho q pagar a fatura do cartao, ligar pra operadora pq a "
            "internet ta caindo e comprar pao",
            {"Pagar a fatura do cartao|2026-12-16||*", "Ligar pra operadora|2026-12-16||*",
             "Comprar pao|2026-12-16||*"});
        // The colon here follows a request to the assistant, so the words before it are neither a
        // task nor a category. The thanks at the end are dropped too.
        row("vc pode colocar ai pra mim ... valeu",
            "vc pode colocar ai pra mim: amanha as 9 reuniao com a diretoria e as 14h dentista, "
            "valeu",
            {"Reuniao com a diretoria|2026-12-17|09:00|*", "Dentista|2026-12-17|14:00|*"});
        row("qnd der", "qnd der organizar as fotos da viagem",
            {"Organizar as fotos da viagem|2026-12-16||*"});
        row("whatsapp and msg", "responder whatsapp da escola e mandar msg pra Ju",
            {"Responder whatsapp da escola|2026-12-16||*", "Mandar msg pra Ju|2026-12-16||*"});
        // Said on a Wednesday, this means the one a week later, the 23rd.
        row("quarta que vem", "quarta que vem entregar o trabalho de historia",
            {"Entregar o trabalho de historia|2026-12-23||*"});

        // Day words that describe something, and headings.
        row("roupa de amanha", "separar a roupa de amanha e arrumar a mochila das criancas",
            {"Separar a roupa de amanha|2026-12-16||*",
             "Arrumar a mochila das criancas|2026-12-16||*"});
        // The weekday after "de" describes the presentation. It has to stay in the title, and the
        // task itself remains on today's date.
        row("apresentacao de segunda", "preparar a apresentacao de segunda",
            {"Preparar a apresentacao de segunda|2026-12-16||*"});
        // The heading must not turn into a fourth item. The rows have no fifth field, so the group
        // is not checked here.
        row("coisas pra fazer: heading",
            "coisas pra fazer:\n- ligar pra vo\n- comprar racao do gato\n- agendar revisao do "
            "carro",
            {"Ligar pra vo|2026-12-16||*", "Comprar racao do gato|2026-12-16||*",
             "Agendar revisao do carro|2026-12-16||*"});
        // The fifth field makes the row check the group, and each line below the heading has to
        // get it. The meeting still takes its own hour from its line.
        row("trabalho: heading names the category",
            "trabalho:\n- fechar a planilha de custos\n- call com o cliente 15h\n- mandar o "
            "relatorio "
            "pro chefe",
            {"Fechar a planilha de custos|2026-12-16||*|Trabalho",
             "Call com o cliente|2026-12-16|15:00|*|Trabalho",
             "Mandar o relatorio pro chefe|2026-12-16||*|Trabalho"});
        row("casa: heading on one line", "casa: trocar a lampada da cozinha e chamar o encanador",
            {"Trocar a lampada da cozinha|2026-12-16||*|Casa",
             "Chamar o encanador|2026-12-16||*|Casa"});
        // A heading is valid until the next one: the dentist is expected on the 17th and must not
        // keep the day of "pra hoje".
        row("hoje heading then a dated line",
            "pra hoje:\n- terminar o relatorio\n- ligar pro joao\namanha:\n- dentista 14h",
            {"Terminar o relatorio|2026-12-16||*", "Ligar pro joao|2026-12-16||*",
             "Dentista|2026-12-17|14:00|*"});

        // Written after the reading above was changed and scored on its first run, as a
        // check that the reading was not fitted to the rows above.
        row("later: amanha preciso: list",
            "amanha preciso: levar o carro pra lavar, comprar a racao e pagar o iptu",
            {"Levar o carro pra lavar|2026-12-17||*", "Comprar a racao|2026-12-17||*",
             "Pagar o iptu|2026-12-17||*"});
        row("later: de manha and a tarde", "hj de manha ginastica e a tarde dentista as 15h30",
            {"Ginastica|2026-12-16|08:00..12:00|*", "Dentista|2026-12-16|15:30|*"});
        // Imperatives are kept as they were said, "Manda" and "Liga", unlike the "eu vou" forms,
        // which turn into "Ir".
        row("later: imperatives", "manda msg pra Carol perguntando do bolo e liga pro buffet",
            {"Manda msg pra Carol perguntando do bolo|2026-12-16||*",
             "Liga pro buffet|2026-12-16||*"});
        // The second day replaces the first, even though it is earlier: the exam is on the 18th
        // and the studying on the evening of the 17th.
        row("later: sexta prova, amanha a noite estudar",
            "sexta tenho prova de estatistica as 8h entao amanha a noite estudar umas 3 horas",
            {"Prova de estatistica|2026-12-18|08:00|*", "Estudar|2026-12-17|18:00..22:00|180"});
        row("later: quinta as 14h", "reuniao com o pessoal da obra quinta as 14h",
            {"Reuniao com o pessoal da obra|2026-12-17|14:00|*"});
        row("later: sabado cedinho", "fazer feira no sabado cedinho",
            {"Fazer feira|2026-12-19|08:00|*"});
        row("later: 7h30 before the window", "amanha 7h30 pilates", {"Pilates|2026-12-17|07:30|*"});
        // The part of the day at the end belongs to the last task alone; the first two stay free
        // of an hour.
        row("later: three tasks, the last late afternoon",
            "dar banho no cachorro, cortar a unha dele e levar pra passear no fim da tarde",
            {"Dar banho no cachorro|2026-12-16||*", "Cortar a unha dele|2026-12-16||*",
             "Levar pra passear|2026-12-16|16:00..18:00|*"});
        // A verb after "pra" gives the purpose of the call and does not start a task of its own.
        row("later: pra and a second verb", "ligar pra clinica pra remarcar a consulta",
            {"Ligar pra clinica pra remarcar a consulta|2026-12-16||*"});
        row("later: segunda clock list",
            "segunda 9h call com o time de vendas, 11h feedback com o Lucas e 16h apresentar o "
            "resultado pro diretor",
            {"Call com o time de vendas|2026-12-21|09:00|*",
             "Feedback com o Lucas|2026-12-21|11:00|*",
             "Apresentar o resultado pro diretor|2026-12-21|16:00|*"});
        row("later: e depois jantar", "academia 18h e depois jantar na casa da Paula",
            {"Academia|2026-12-16|18:00|*", "Jantar na casa da Paula|2026-12-16||*"});
        // Two bare hours in one sentence are both moved to the afternoon, 2 to 14:00 and 4 to
        // 16:00, and the day covers both tasks.
        row("later: bare as 2 and as 4",
            "amanha levar a Julia no ballet as 2 e buscar a Julia as 4",
            {"Levar a Julia no ballet|2026-12-17|14:00|*", "Buscar a Julia|2026-12-17|16:00|*"});
        row("later: hj ainda", "preciso ligar pro seguro do carro hj ainda",
            {"Ligar pro seguro do carro|2026-12-16||*"});
        row("later: quinta de tarde", "quinta de tarde levar o notebook na assistencia",
            {"Levar o notebook na assistencia|2026-12-17|12:00..18:00|*"});
        // The start is the very minute at which the window closes, so no length of task could fit.
        // The hour is kept because it was asked for.
        row("later: 22h at the window's end", "lembrar de tomar o remedio as 22h",
            {"Tomar o remedio|2026-12-16|22:00|*"});
        row("later: amanha comprar", "amanha comprar presente pro amigo secreto da firma",
            {"Comprar presente pro amigo secreto da firma|2026-12-17||*"});
        // Two and a half hours are 2 × 60 + 30 = 150 minutes. The first two tasks have no word
        // between them, so the second verb has to mark the cut.
        row("later: spoken, duas horas e meia",
            "entao hoje eu tenho que fazer o almoco lavar a roupa e depois eu preciso estudar pra "
            "prova umas duas horas e meia",
            {"Fazer o almoco|2026-12-16||*", "Lavar a roupa|2026-12-16||*",
             "Estudar pra prova|2026-12-16||150"});
        row("later: hoje a noite at the end", "colocar o lixo pra fora hoje a noite",
            {"Colocar o lixo pra fora|2026-12-16|18:00..22:00|*"});
        // "A de agua" cannot stand alone as a task, so the "e" does not split here.
        row("later: one bill and another", "pagar a conta de luz e a de agua",
            {"Pagar a conta de luz e a de agua|2026-12-16||*"});
        row("later: places as tasks", "amanha de manha: banco, correio e farmacia",
            {"Banco|2026-12-17|08:00..12:00|*", "Correio|2026-12-17|08:00..12:00|*",
             "Farmacia|2026-12-17|08:00..12:00|*"});
        row("later: vou no", "vou no cabeleireiro sabado as 10",
            {"Ir no cabeleireiro|2026-12-19|10:00|*"});
        row("later: ver com", "ver com o sindico sobre o vazamento",
            {"Ver com o sindico sobre o vazamento|2026-12-16||*"});
        // "Umas 19h" at the start is a time of day, while "umas 3h" in an earlier row is a length.
        // Whoever changes the reading of "umas" needs both rows.
        row("later: umas 19h", "umas 19h jantar com os amigos da faculdade",
            {"Jantar com os amigos da faculdade|2026-12-16|19:00|*"});
        row("later: durations in brackets",
            "escrever o relatorio trimestral (2h) e revisar o orcamento (30 min)",
            {"Escrever o relatorio trimestral|2026-12-16||120",
             "Revisar o orcamento|2026-12-16||30"});
        // "Depois do trabalho" has to leave the title; the row asks for no particular hour in
        // return.
        row("later: dps do trabalho", "dps do trabalho passar no mercado",
            {"Passar no mercado|2026-12-16||*"});
        row("later: two verbs with e", "marcar dentista pras criancas e renovar o passaporte",
            {"Marcar dentista pras criancas|2026-12-16||*", "Renovar o passaporte|2026-12-16||*"});
        // Two "h" numbers in one phrase: 8h30 is the start and 1h the length, 60 minutes.
        row("later: amn 8h30 reuniao 1h", "amn 8h30 reuniao 1h", {"Reuniao|2026-12-17|08:30|60"});
        row("later: 1h amanha cedo", "treinar perna 1h amanha cedo",
            {"Treinar perna|2026-12-17|08:00|60"});
        row("later: hoje: two clocks", "hoje: 10h30 psicologa, 14h aula de direcao",
            {"Psicologa|2026-12-16|10:30|*", "Aula de direcao|2026-12-16|14:00|*"});
        row("later: responder and assinar",
            "responder o email da escola do Theo e assinar a autorizacao do passeio",
            {"Responder o email da escola do Theo|2026-12-16||*",
             "Assinar a autorizacao do passeio|2026-12-16||*"});
        row("later: no domingo", "no domingo almoco de familia",
            {"Almoco de familia|2026-12-20||*"});
        // "Depois de amanha" is two days ahead, the 18th, and must not be taken as "depois"
        // followed by "amanha". The "cedo" at the end gives the second task 08:00.
        row("later: depois de amanha: list",
            "depois de amanha: consulta as 11h e exame de sangue em jejum cedo",
            {"Consulta|2026-12-18|11:00|*", "Exame de sangue em jejum|2026-12-18|08:00|*"});
        // "Lavar" is part of the name of the machine here, so this verb must not start a new task.
        row("later: maquina de lavar", "semana que vem ver o conserto da maquina de lavar",
            {"Ver o conserto da maquina de lavar|2026-12-21||*"});
        // Each half has its own length and its own part of the day, and none of the four may cross
        // over to the other task.
        row("later: two durations, two parts", "meditar 15 min de manha e alongar 10 min a noite",
            {"Meditar|2026-12-16|08:00..12:00|15", "Alongar|2026-12-16|18:00..22:00|10"});
        // "Dps almoco" merely joins the next task, which is the lunch at 12h30. It is not "depois
        // do almoco", which would remove the lunch and set an afternoon range.
        row("later: call, dps almoco, fim da tarde",
            "tenho call 10h, dps almoco com cliente 12h30 e fim da tarde mandar a proposta",
            {"Call|2026-12-16|10:00|*", "Almoco com cliente|2026-12-16|12:30|*",
             "Mandar a proposta|2026-12-16|16:00..18:00|*"});
        row("later: viagem de sabado", "arrumar a mala pra viagem de sabado",
            {"Arrumar a mala pra viagem de sabado|2026-12-16||*"});
        row("later: sabado: one task", "sabado: churrasco na casa do Ze as 13h",
            {"Churrasco na casa do Ze|2026-12-19|13:00|*"});
        // The weekday of today means the one in seven days, although 19h today is still to come.
        row("later: quarta on a Wednesday", "quarta 19h reuniao de condominio",
            {"Reuniao de condominio|2026-12-23|19:00|*"});
        row("later: trocar and calibrar", "trocar o oleo do carro e calibrar os pneus",
            {"Trocar o oleo do carro|2026-12-16||*", "Calibrar os pneus|2026-12-16||*"});
        row("later: 8 da noite", "ligar pra mae as 8 da noite",
            {"Ligar pra mae|2026-12-16|20:00|*"});
        row("later: hj a tarde: list", "hj a tarde: estudar ingles 40 min e fazer o dever de casa",
            {"Estudar ingles|2026-12-16|12:00..18:00|40",
             "Fazer o dever de casa|2026-12-16|12:00..18:00|*"});
        row("later: qnd chegar", "pegar a encomenda na portaria qnd chegar",
            {"Pegar a encomenda na portaria|2026-12-16||*"});
        // The length comes before the task, and "preciso de ... pra" must disappear around it.
        row("later: preciso de 2h pra", "preciso de 2h pra terminar o TCC amanha",
            {"Terminar o TCC|2026-12-17||120"});
        row("later: umas 10h", "lavar o carro amanha umas 10h",
            {"Lavar o carro|2026-12-17|10:00|*"});
        row("later: duration, task, lunch",
            "revisar os contratos 2 horas, responder o juridico e almoco 12h",
            {"Revisar os contratos|2026-12-16||120", "Responder o juridico|2026-12-16||*",
             "Almoco|2026-12-16|12:00|*"});
        // The group expected is "Estudo", a category, and not the word used as the heading. The 3
        // in "capitulo 3" must stay in the title and not be read as a number with a meaning.
        row("later: facul heading", "facul:\n- ler o capitulo 3\n- fazer o resumo de historia",
            {"Ler o capitulo 3|2026-12-16||*|Estudo",
             "Fazer o resumo de historia|2026-12-16||*|Estudo"});

        // A third batch, written last to find what is still read wrong; scored on its
        // first run like the one above.
        row("third: umas coisas, depois almocar",
            "amanha tenho q resolver umas coisas no banco e depois almocar com a Lu",
            {"Resolver umas coisas no banco|2026-12-17||*", "Almocar com a Lu|2026-12-17||*"});
        row("third: pra semana q vem", "marcar a revisao do carro pra semana q vem",
            {"Marcar a revisao do carro|2026-12-21||*"});
        // The time is taken out of the middle, and the words on both sides of it have to close up
        // into one title.
        row("third: 19h30 in the middle", "reuniao de pais 19h30 na escola da Bia",
            {"Reuniao de pais na escola da Bia|2026-12-16|19:30|*"});
        row("third: de noite first", "de noite ver serie", {"Ver serie|2026-12-16|18:00..22:00|*"});
        row("third: numbered list under a heading",
            "hj eu preciso:\n1) pagar boleto\n2) ligar pro Marcos\n3) ir na academia as 18h",
            {"Pagar boleto|2026-12-16||*", "Ligar pro Marcos|2026-12-16||*",
             "Ir na academia|2026-12-16|18:00|*"});
        row("third: 7 da noite", "passear com o dog as 7 da noite",
            {"Passear com o dog|2026-12-16|19:00|*"});
        row("third: sexta meio dia e meia", "almocar com o Pedro sexta meio dia e meia",
            {"Almocar com o Pedro|2026-12-18|12:30|*"});
        row("third: so lembrando q", "so lembrando q amanha tem entrega do projeto as 17h",
            {"Entrega do projeto|2026-12-17|17:00|*"});
        row("third: dia 22 as 15h", "consulta na dermato dia 22 as 15h",
            {"Consulta na dermato|2026-12-22|15:00|*"});
        // A number with a unit that is neither time nor length stays in the title.
        row("third: cedinho, 5km", "amanha cedinho correr 5km", {"Correr 5km|2026-12-17|08:00|*"});
        row("third: one wash of two loads", "lavar roupa branca e roupa colorida",
            {"Lavar roupa branca e roupa colorida|2026-12-16||*"});
        row("third: two people, one call", "ligar pro pai e pra mae",
            {"Ligar pro pai e pra mae|2026-12-16||*"});
        row("third: sabado de manha at the end", "fazer compras do mes no atacadao sabado de manha",
            {"Fazer compras do mes no atacadao|2026-12-19|08:00..12:00|*"});
        // "Ate as 18h" limits when the task may lie, so the start is accepted from 08:00 to before
        // 18:00 and not expected at 18:00. The first task is not bound by it.
        row("third: a deadline is not a start",
            "responder a Ana sobre o freela e mandar orcamento pro cliente novo ate as 18h",
            {"Responder a Ana sobre o freela|2026-12-16||*",
             "Mandar orcamento pro cliente novo|2026-12-16|08:00..18:00|*"});
        // A repeated meeting gives a single item on its next date, the 21st.
        row("third: toda segunda", "reuniao semanal toda segunda as 9h",
            {"Reuniao semanal|2026-12-21|09:00|*"});
        // The visit starts at 14:00 and a dentist task is planned with 60 minutes, so what comes
        // after it may begin at 15:00 at the earliest.
        row("third: de tarde: dentista e depois",
            "amanha de tarde: dentista 14h e depois passar na farmacia",
            {"Dentista|2026-12-17|14:00|*", "Passar na farmacia|2026-12-17|15:00..18:00|*"});
        // The last argument marks a row that is expected to fail. The empty window before it has
        // to be given to reach that argument.
        row("third: na volta passo", "vou ao medico amanha as 10 e na volta passo no mercado",
            {"Ir ao medico|2026-12-17|10:00|*", "Passar no mercado|2026-12-17||*"}, QString(),
            "\"na volta\" is not read as coming after the task before, nor \"passo\" without "
            "\"eu\" as \"passar\"; the day does not reach past \"e na volta\"");
        row("third: 17h30 at the end", "buscar as criancas na escola 17h30",
            {"Buscar as criancas na escola|2026-12-16|17:30|*"});
    }
    void informalDumps()
    {
        QFETCH(QString, input);
        QFETCH(QString, window);
        QFETCH(QStringList, expected);
        QFETCH(QString, known);
        // Lunch is blocked in this corpus, so a start between 12:00 and 13:00 can only come from a
        // time the user gave.
        const PlanningContext days = context(window, {QStringLiteral("12:00-13:00")}, {});
        // The third argument is the list of the user's own categories, empty here. The list of
        // items is not const because planItems() works on it afterwards.
        QList<Item> items = understand(input, days.today(), {});
        // Has to come before score(), which reads the estimates from the items and the starts from
        // the placements and pairs them by index.
        const auto placements = planItems(items, days);
        const Score result = score(expected, items, placements, days);
        // Added before the checks, because a failing QVERIFY2 leaves the function at once and the
        // row would then be missing from the totals. Rows with a known problem count as well.
        m_informal += result;
        // Applies to the next check. A marked row that starts to pass is reported as an unexpected
        // pass and fails the run, so its text has to be removed once the reading handles it.
        if (!known.isEmpty())
            QEXPECT_FAIL("", qPrintable(known), Continue);
        QVERIFY2(result.right == result.total, qPrintable(result.mismatch));
    }

    // Follow-ups to "academia, terminar o relatorio e responder o pedro", planned from 09:15
    // today; items the follow-up does not touch are expected where they were.
    void informalFollowUps_data()
    {
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("known");
        // The three tasks of the starting plan, used for those a follow-up leaves alone. The hour
        // is left open: the row checks that such a task is still on today's date, not its slot.
        const QString relatorio = QStringLiteral("Terminar o relatorio|2026-12-16||*");
        const QString pedro = QStringLiteral("Responder o pedro|2026-12-16||*");
        const QString academia = QStringLiteral("Academia|2026-12-16||*");
        // The kind goes through the table as a plain int, and the test casts the kind of the turn
        // in the same way before comparing.
        auto row = [](const char *name, const QString &followUp, Turn::Kind kind,
                      const QStringList &expected, const QString &known = QString()) {
            QTest::newRow(name) << followUp << int(kind) << expected << known;
        };
        row("deixa X pra amanha as 7h", "deixa a academia pra amanha as 7h", Turn::Kind::Edited,
            {"Academia|2026-12-17|07:00|*", relatorio, pedro});
        // "O relatorio" has to find "Terminar o relatorio". The title stays as it was in the
        // proposal, even though the follow-up names only part of it.
        row("joga X pra sexta", "joga o relatorio pra sexta", Turn::Kind::Edited,
            {academia, "Terminar o relatorio|2026-12-18||*", pedro});
        row("deixa X pra amn", "deixa o pedro pra amn", Turn::Kind::Edited,
            {academia, relatorio, "Responder o pedro|2026-12-17||*"});
        row("passa X pra depois do almoco", "passa a academia pra depois do almoco",
            Turn::Kind::Edited, {"Academia|2026-12-16|13:00..18:00|*", relatorio, pedro});
        // After "pra" the number is a time, 10:30, and not a length.
        row("muda X pra 10 e meia", "muda o relatorio pra 10 e meia", Turn::Kind::Edited,
            {academia, "Terminar o relatorio|2026-12-16|10:30|*", pedro});
        // "Td" stands for the whole proposal, so all three tasks have to change day.
        row("joga td pra amanha", "joga td pra amanha", Turn::Kind::Edited,
            {"Academia|2026-12-17||*", "Terminar o relatorio|2026-12-17||*",
             "Responder o pedro|2026-12-17||*"});
        // The bare hour follows the same rule as in a first message: 4 becomes 16:00.
        row("deixa X pra sexta as 4", "deixa o pedro pra sexta as 4", Turn::Kind::Edited,
            {academia, relatorio, "Responder o pedro|2026-12-18|16:00|*"});
        row("coloca X a noite", "coloca a academia a noite", Turn::Kind::Edited,
            {"Academia|2026-12-16|18:00..22:00|*", relatorio, pedro});
        row("deixa X pro fim da tarde", "deixa a academia pro fim da tarde", Turn::Kind::Edited,
            {"Academia|2026-12-16|16:00..18:00|*", relatorio, pedro});
        // The length changes to 180 minutes and the day stays, so this must not be read as a new
        // task about the report.
        row("X vai levar umas 3h", "o relatorio vai levar umas 3h", Turn::Kind::Edited,
            {academia, "Terminar o relatorio|2026-12-16||180", pedro});
        // Two rows are expected. If the task were still there, the score would be 2 of 3 and the
        // follow-up wrong.
        row("tira X", "tira a academia", Turn::Kind::Edited, {relatorio, pedro});
        // Starts with a day but names something not in the proposal, so it has to be added as a
        // fourth item, and the day must not move the other three.
        row("a new dated item is added, not moved", "amanha ainda tenho que ligar pra vo",
            Turn::Kind::New, {academia, relatorio, pedro, "Ligar pra vo|2026-12-17||*"});
        // Dictated: numbers in words, and the item named again with only how long or when.
        row("X eu termino em duas horas", "o relatorio eu termino em duas horas",
            Turn::Kind::Edited, {academia, "Terminar o relatorio|2026-12-16||120", pedro});
        row("X eu faco uma hora e meia", "a academia eu faco uma hora e meia", Turn::Kind::Edited,
            {"Academia|2026-12-16||90", relatorio, pedro});
        row("X vai levar uma hora e meia", "o relatorio vai levar uma hora e meia",
            Turn::Kind::Edited, {academia, "Terminar o relatorio|2026-12-16||90", pedro});
        row("X as sete da noite", "a academia as sete da noite", Turn::Kind::Edited,
            {"Academia|2026-12-16|19:00|*", relatorio, pedro});
        // "Dez minutos" is a length of 10 and must not be read as ten o'clock.
        row("X uns dez minutos", "o pedro uns dez minutos", Turn::Kind::Edited,
            {academia, relatorio, "Responder o pedro|2026-12-16||10"});
        // The word "tambem" asks for a second task with the same title. Today's and tomorrow's
        // rows differ in the day, so each needs an item of its own.
        row("tambem adds the same task again", "tambem academia amanha", Turn::Kind::New,
            {academia, relatorio, pedro, "Academia|2026-12-17||*"});
        // The contrast to the edits above: the book is not in the proposal, so a task with a
        // length becomes a new item.
        row("a new task with a duration is no edit", "ler o livro duas horas", Turn::Kind::New,
            {academia, relatorio, pedro, "Ler o livro|2026-12-16||120"});
    }
    void informalFollowUps()
    {
        QFETCH(QString, followUp);
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QFETCH(QString, known);
        const PlanningContext days = context(QString(), {QStringLiteral("12:00-13:00")}, {});
        QList<Item> proposal = understand(QStringLiteral("academia, terminar o relatorio e "
                                                         "responder o pedro"),
                                          days.today(), {});
        // The returned placements are dropped, yet the call has to stand before the items are
        // stored: follow-ups expect untouched tasks to keep the place this planning gave them.
        planItems(proposal, days);
        QList<Item> stored;
        // Each item goes through its JSON form and back, so interpret() works with what survives
        // storing. A field that toJson() or fromJson() left out would show up in the follow-up.
        for (const Item &item : proposal)
            stored.append(Item::fromJson(item.toJson()));
        // Gets the stored items as the current proposal. turn.items is then scored as the full
        // list, with the untouched tasks included.
        Turn turn = interpret(followUp, stored, days.today(), {});
        const auto placements = planItems(turn.items, days);
        Score result = score(expected, turn.items, placements, days);
        // The text is put in front of the item mismatch, so a wrong kind is reported even when the
        // items match and the mismatch itself is empty.
        if (int(turn.kind) != kind)
            result.mismatch =
                QStringLiteral("turn kind %1\n").arg(int(turn.kind)) + result.mismatch;
        // A follow-up is right or not as a whole.
        const bool right = int(turn.kind) == kind && result.right == result.total;
        // One turn is worth one point, however many tasks it has. A turn with the right items but
        // the wrong kind adds 0 of 1.
        m_followUps += Score{right ? 1 : 0, 1, QString()};
        if (!known.isEmpty())
            QEXPECT_FAIL("", qPrintable(known), Continue);
        QVERIFY2(right, qPrintable(result.mismatch));
    }

    // Dictated dumps, each in the two forms a recogniser writes: raw (lower case, no
    // punctuation) and punctuated (capitals, and commas and full stops where the speaker
    // paused). Numbers are said in words. Days, window and lunch as in the informal corpus.
    // Rows named "held-out" were written once the reading was done and scored on their first
    // run; they are never tuned on. `known` says why a form is still read wrong.
    void dictatedDumps_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("known");
        // Makes two rows with the same expected items, so that both written forms of a dictation
        // must lead to the same plan. Each form has its own text for a known problem, because one
        // can be read right while the other is not.
        auto dump = [](const QString &name, const QString &raw, const QString &punctuated,
                       const QStringList &expected, const QString &knownRaw = QString(),
                       const QString &knownPunctuated = QString()) {
            QTest::newRow(qPrintable(name + QStringLiteral(" / raw")))
                << raw << expected << knownRaw;
            QTest::newRow(qPrintable(name + QStringLiteral(" / punctuated")))
                << punctuated << expected << knownPunctuated;
        };

        // Clock times in words.
        dump("as dez, a uma da tarde",
             "amanhã às dez reunião com o joão e à uma da tarde almoço com a carla",
             "Amanhã, às dez, reunião com o João. E à uma da tarde, almoço com a Carla.",
             {"Reunião com o joão|2026-12-17|10:00|*", "Almoço com a carla|2026-12-17|13:00|*"});
        // "Dezenove" begins with "dez" and ends with "nove"; it has to give 19:00 and not 10:00 or
        // 9:00.
        dump("dezenove horas is read whole", "hoje às dezenove horas aula de inglês",
             "Hoje, às dezenove horas, aula de inglês.", {"Aula de inglês|2026-12-16|19:00|*"});
        // The "e" inside a time must not split it: 8 and 45 make 08:45. That hour is inside the
        // window and stays in the morning, while "quatro e meia" moves to 16:30.
        dump("oito e quarenta e cinco, quatro e meia",
             "amanhã às oito e quarenta e cinco reunião com a equipe e às quatro e meia dentista",
             "Amanhã, às oito e quarenta e cinco, reunião com a equipe. Às quatro e meia, "
             "dentista.",
             {"Reunião com a equipe|2026-12-17|08:45|*", "Dentista|2026-12-17|16:30|*"});
        // "Da noite" adds twelve hours to 7:15 and gives 19:15.
        dump("sete e quinze da noite", "sexta sete e quinze da noite cinema com a lu",
             "Sexta, sete e quinze da noite, cinema com a Lu.",
             {"Cinema com a lu|2026-12-18|19:15|*"});
        // Minutes before the hour are subtracted: 9:00 less 15 is 08:45. In the second half "da
        // tarde" makes six 18:00, and 20 minutes less is 17:40.
        dump("minutes to the hour",
             "amanhã quinze pras nove levar as crianças na escola e vinte pras seis da tarde "
             "buscar o carro na oficina",
             "Amanhã, quinze pras nove, levar as crianças na escola. E vinte pras seis da tarde, "
             "buscar o carro na oficina.",
             {"Levar as crianças na escola|2026-12-17|08:45|*",
              "Buscar o carro na oficina|2026-12-17|17:40|*"});
        // The quarter is added to noon, which gives 12:15. It lies in the lunch pause and is kept
        // as a time that was said.
        dump("meio-dia e quinze", "na sexta meio-dia e quinze almoço com o pedro",
             "Na sexta, meio-dia e quinze, almoço com o Pedro.",
             {"Almoço com o pedro|2026-12-18|12:15|*"});
        // Each half has its own day and its own part of the day. "Da manhã" keeps six at 06:00,
        // before the window, where a bare six would move to 18:00.
        dump("the part of the day fixes the hour",
             "hoje às oito da noite jantar com a ana e amanhã às seis da manhã correr no parque",
             "Hoje, às oito da noite, jantar com a Ana. Amanhã, às seis da manhã, correr no "
             "parque.",
             {"Jantar com a ana|2026-12-16|20:00|*", "Correr no parque|2026-12-17|06:00|*"});

        // Durations in words.
        dump("durations after the item",
             "estudar pra prova duas horas e meia e ler o capítulo quarenta minutos",
             "Estudar pra prova, duas horas e meia. Ler o capítulo, quarenta minutos.",
             {"Estudar pra prova|2026-12-16||150", "Ler o capítulo|2026-12-16||40"});
        // The length stands alone between full stops and has to go to the task before it. In the
        // raw form "uma hora e meia depois" must not be taken as a delay before the next task.
        dump("a duration in a sentence of its own",
             "terminar o relatório uma hora e meia depois responder os e-mails meia horinha",
             "Terminar o relatório. Uma hora e meia. Depois, responder os e-mails. Meia horinha.",
             {"Terminar o relatório|2026-12-16||90", "Responder os e-mails|2026-12-16||30"});
        dump("uns vinte minutos, uma hora",
             "meditar uns vinte minutos de manhã e caminhar uma hora à tarde",
             "Meditar, uns vinte minutos, de manhã. E caminhar uma hora à tarde.",
             {"Meditar|2026-12-16|08:00..12:00|20", "Caminhar|2026-12-16|12:00..18:00|60"});
        // "E aí" and "né" are fillers that belong to no title, and the lengths have to be found on
        // either side of the added commas.
        dump("e ai, ne, durations after commas",
             "e aí preciso lavar a roupa uma hora e arrumar o quarto meia hora né",
             "E aí, preciso lavar a roupa, uma hora. E arrumar o quarto, meia hora, né?",
             {"Lavar a roupa|2026-12-16||60", "Arrumar o quarto|2026-12-16||30"});

        // Ranges in words.
        dump("das duas as cinco da tarde", "das duas às cinco da tarde reunião de planejamento",
             "Das duas às cinco da tarde, reunião de planejamento.",
             {"Reunião de planejamento|2026-12-16|14:00|180"});
        // From nine to noon is three hours, so the end of the range turns into an estimate of 180
        // minutes.
        dump("de nove ao meio-dia", "amanhã de nove ao meio-dia plantão na clínica",
             "Amanhã, de nove ao meio-dia, plantão na clínica.",
             {"Plantão na clínica|2026-12-17|09:00|180"});
        // Three weekdays in a row give the 21st, 22nd and 23rd. From three to half past four is 90
        // minutes, starting at 15:00.
        dump("a week in words",
             "segunda às nove e meia call com o fornecedor terça de manhã dentista e quarta das "
             "três às quatro e meia aula de piano",
             "Segunda, às nove e meia, call com o fornecedor. Terça de manhã, dentista. E quarta, "
             "das três às quatro e meia, aula de piano.",
             {"Call com o fornecedor|2026-12-21|09:30|*", "Dentista|2026-12-22|08:00..12:00|*",
              "Aula de piano|2026-12-23|15:00|90"});

        // A recogniser's punctuation.
        dump("a time set off by commas belongs to the item after it",
             "sexta que vem às dez reunião com o cliente e às três da tarde dentista",
             "Sexta que vem, às dez, reunião com o cliente. Às três da tarde, dentista.",
             {"Reunião com o cliente|2026-12-18|10:00|*", "Dentista|2026-12-18|15:00|*"});
        // The day has to last beyond a full stop: the last sentence has neither a day nor a
        // linking word and is still expected on the 17th.
        dump("full stops keep the day",
             "amanhã ir ao banco depois passar no correio e comprar ração pro cachorro",
             "Amanhã, ir ao banco. Depois, passar no correio. Comprar ração pro cachorro.",
             {"Ir ao banco|2026-12-17||*", "Passar no correio|2026-12-17||*",
              "Comprar ração pro cachorro|2026-12-17||*"});

        // Spoken lists.
        dump("ordinal markers",
             "amanhã primeiro levar o carro na oficina segundo pagar o condomínio terceiro ligar "
             "pra minha mãe e por último regar as plantas",
             "Amanhã. Primeiro, levar o carro na oficina. Segundo, pagar o condomínio. Terceiro, "
             "ligar pra minha mãe. E, por último, regar as plantas.",
             {"Levar o carro na oficina|2026-12-17||*", "Pagar o condomínio|2026-12-17||*",
              "Ligar pra minha mãe|2026-12-17||*", "Regar as plantas|2026-12-17||*"});
        // The announcement "três coisas pra fazer" is no task, and its number is neither a time
        // nor a length. Just the three tasks after it count.
        dump("an announced list",
             "hoje eu tenho três coisas pra fazer primeiro mandar o orçamento pro cliente segundo "
             "ir na farmácia e terceiro lavar a louça",
             "Hoje eu tenho três coisas pra fazer: primeiro, mandar o orçamento pro cliente; "
             "segundo, ir na farmácia; e terceiro, lavar a louça.",
             {"Mandar o orçamento pro cliente|2026-12-16||*", "Ir na farmácia|2026-12-16||*",
              "Lavar a louça|2026-12-16||*"});
        dump("feminine ordinals",
             "primeira coisa responder o pedro segunda coisa marcar o dentista",
             "Primeira coisa: responder o Pedro. Segunda coisa: marcar o dentista.",
             {"Responder o pedro|2026-12-16||*", "Marcar o dentista|2026-12-16||*"});
        // The two forms number the list differently, "1)" and "1.". The full stop after a number
        // must not end a task, and the number must not get into a title or be read as an hour.
        dump("numbered lists",
             "amanhã: 1) pagar o boleto, 2) responder a professora, 3) comprar pão",
             "Amanhã: 1. Pagar o boleto. 2. Responder a professora. 3. Comprar pão.",
             {"Pagar o boleto|2026-12-17||*", "Responder a professora|2026-12-17||*",
              "Comprar pão|2026-12-17||*"});
        // The day reaches all three tasks. The morning is required of the first one alone; the two
        // after "e depois" may lie anywhere on that Saturday.
        dump("e depois carries the day",
             "sábado de manhã feira e depois lavar o carro e depois almoço na casa da minha sogra",
             "Sábado de manhã, feira. E depois, lavar o carro. E depois, almoço na casa da minha "
             "sogra.",
             {"Feira|2026-12-19|08:00..12:00|*", "Lavar o carro|2026-12-19||*",
              "Almoço na casa da minha sogra|2026-12-19||*"});

        // The second task has no verb of its own, so its title has to take over "Ir" from the
        // first.
        dump("the way said once for two places",
             "amanhã eu vou primeiro ao banco e depois ao mercado",
             "Amanhã eu vou primeiro ao banco. E depois, ao mercado.",
             {"Ir ao banco|2026-12-17||*", "Ir ao mercado|2026-12-17||*"});

        // Fillers and days of the month.
        dump("fillers",
             "hum amanhã eu preciso tipo ligar pro dentista né e ah comprar o presente da ana é",
             "Hum, amanhã eu preciso, tipo, ligar pro dentista, né? E, ah, comprar o presente da "
             "Ana. É...",
             {"Ligar pro dentista|2026-12-17||*", "Comprar o presente da ana|2026-12-17||*"});
        // Just the raw form has a known problem, so the punctuated row must pass. Without the full
        // stop nothing tells whether "à tarde" belongs to the payment or to the bank.
        dump("a hesitation between sentences", "pagar a conta de luz hum à tarde ir no banco",
             "Pagar a conta de luz. Hum, à tarde, ir no banco.",
             {"Pagar a conta de luz|2026-12-16||*", "Ir no banco|2026-12-16|13:00..18:00|*"},
             "without punctuation a hesitation is read as no pause: \"à tarde\" goes with the "
             "task before it");
        dump("dia vinte e dois", "dia vinte e dois às duas da tarde consulta com o dermatologista",
             "Dia vinte e dois, às duas da tarde, consulta com o dermatologista.",
             {"Consulta com o dermatologista|2026-12-22|14:00|*"});
        // January of 2026 is already past on 16 December, so the next fifteenth of January is in
        // 2027.
        dump("a day of a named month", "pagar o ipva dia quinze de janeiro",
             "Pagar o IPVA dia 15 de janeiro.", {"Pagar o ipva|2027-01-15||*"});
        // The first of December is over too, which makes the next first of a month 1 January 2027.
        dump("dia primeiro", "pagar o aluguel dia primeiro", "Pagar o aluguel dia primeiro.",
             {"Pagar o aluguel|2027-01-01||*"});

        // Digits, as recognisers also write them.
        dump("digits",
             "amanhã às 10 reunião com o time e 14h dentista e 16:30 buscar o notebook e à noite "
             "academia 1h30",
             "Amanhã, às 10, reunião com o time. 14h, dentista. 16:30, buscar o notebook. E à "
             "noite, academia, 1h30.",
             {"Reunião com o time|2026-12-17|10:00|*", "Dentista|2026-12-17|14:00|*",
              "Buscar o notebook|2026-12-17|16:30|*", "Academia|2026-12-17|18:00..22:00|90"});

        // Held out: written once the reading was done, scored on the first run and never
        // tuned on.
        dump("held-out: sete e meia da manha, as onze",
             "amanhã às sete e meia da manhã levar o carro pra revisão e às onze reunião com o "
             "contador",
             "Amanhã, às sete e meia da manhã, levar o carro pra revisão. Às onze, reunião com o "
             "contador.",
             {"Levar o carro pra revisão|2026-12-17|07:30|*",
              "Reunião com o contador|2026-12-17|11:00|*"});
        // The length comes from the range, four minus three is 60 minutes, and "da tarde" at its
        // end also makes the start 15:00.
        dump("held-out: a range then depois",
             "hoje das três às quatro da tarde call com o time de produto e depois responder o "
             "fernando",
             "Hoje, das três às quatro da tarde, call com o time de produto. Depois, responder o "
             "Fernando.",
             {"Call com o time de produto|2026-12-16|15:00|60",
              "Responder o fernando|2026-12-16||*"});
        // The same word as minutes and as the hour: 10:00 less 10 minutes is 09:50.
        dump("held-out: dez pras dez", "sábado dez pras dez buscar a vó na rodoviária",
             "Sábado, dez pras dez, buscar a vó na rodoviária.",
             {"Buscar a vó na rodoviária|2026-12-19|09:50|*"});
        // "Quarenta e cinco" is one number, 45. The "e" must split neither it nor the task.
        dump(
            "held-out: umas tres horas, quarenta e cinco minutos",
            "preciso fazer a declaração do imposto umas três horas e organizar a papelada quarenta "
            "e cinco minutos",
            "Preciso fazer a declaração do imposto, umas três horas. E organizar a papelada, "
            "quarenta e cinco minutos.",
            {"Fazer a declaração do imposto|2026-12-16||180",
             "Organizar a papelada|2026-12-16||45"});
        dump(
            "held-out: primeiro, depois, por ultimo",
            "sexta primeiro ir na academia depois fazer as unhas e por último jantar com as "
            "meninas às oito da noite",
            "Sexta. Primeiro, ir na academia. Depois, fazer as unhas. E, por último, jantar com as "
            "meninas às oito da noite.",
            {"Ir na academia|2026-12-18||*", "Fazer as unhas|2026-12-18||*",
             "Jantar com as meninas|2026-12-18|20:00|*"});
        dump("held-out: dia trinta", "dia trinta às nove da manhã entrevista de emprego",
             "Dia trinta, às nove da manhã, entrevista de emprego.",
             {"Entrevista de emprego|2026-12-30|09:00|*"});
        dump("held-out: fillers and durations",
             "ah então hoje eu tenho que tipo lavar o banheiro uma hora e aí passar o aspirador na "
             "sala meia hora né",
             "Ah, então, hoje eu tenho que, tipo, lavar o banheiro, uma hora. E aí passar o "
             "aspirador na sala, meia hora, né?",
             {"Lavar o banheiro|2026-12-16||60", "Passar o aspirador na sala|2026-12-16||30"});
        // "De duas às seis da tarde" runs from 14:00 to 18:00, which is 240 minutes.
        dump("held-out: meio-dia e meia, de duas as seis",
             "quinta meio-dia e meia almoço com o pessoal da firma e de duas às seis da tarde "
             "trabalhar no relatório",
             "Quinta, meio-dia e meia, almoço com o pessoal da firma. E de duas às seis da tarde, "
             "trabalhar no relatório.",
             {"Almoço com o pessoal da firma|2026-12-17|12:30|*",
              "Trabalhar no relatório|2026-12-17|14:00|240"});
        // "Pra sexta" at the end dates the last task alone, the 18th; the other two stay today.
        dump("held-out: numbered",
             "1) comprar fralda 2) pagar o plano de saúde 3) marcar o pediatra pra sexta",
             "1. Comprar fralda. 2. Pagar o plano de saúde. 3. Marcar o pediatra pra sexta.",
             {"Comprar fralda|2026-12-16||*", "Pagar o plano de saúde|2026-12-16||*",
              "Marcar o pediatra|2026-12-18||*"});
        // "Uma hora" is the length of the first task and "seis e meia" the start of the second.
        // Without a part of the day, 6:30 moves to 18:30.
        dump("held-out: cinco da tarde, seis e meia",
             "amanhã às cinco da tarde terapia uma hora e depois buscar o filho no futebol às seis "
             "e meia",
             "Amanhã, às cinco da tarde, terapia, uma hora. E depois, buscar o filho no futebol às "
             "seis e meia.",
             {"Terapia|2026-12-17|17:00|60", "Buscar o filho no futebol|2026-12-17|18:30|*"});
        // "Vinte páginas" is a number that has nothing to do with time and stays in the title.
        // Here just the punctuated form is marked as known, since the full stop is what ends the
        // evening.
        dump("held-out: a noite, dez minutos",
             "hoje à noite ler vinte páginas do livro e meditar dez minutos",
             "Hoje à noite, ler vinte páginas do livro. E meditar, dez minutos.",
             {"Ler vinte páginas do livro|2026-12-16|18:00..22:00|*",
              "Meditar|2026-12-16|18:00..22:00|10"},
             QString(),
             "a part of the day that opens a sentence is not carried past its full stop, as its "
             "day is");
        dump("held-out: terca que vem, quarta as dezoito horas",
             "terça que vem às oito e quinze dentista e quarta às dezoito horas inglês",
             "Terça que vem, às oito e quinze, dentista. Quarta, às dezoito horas, inglês.",
             {"Dentista|2026-12-22|08:15|*", "Inglês|2026-12-23|18:00|*"});
        dump("held-out: cedinho, as dez e quinze",
             "amanhã de manhã cedinho correr uns quarenta minutos e às dez e quinze reunião com a "
             "diretoria",
             "Amanhã de manhã cedinho, correr, uns quarenta minutos. E às dez e quinze, reunião "
             "com a diretoria.",
             {"Correr|2026-12-17|08:00|40", "Reunião com a diretoria|2026-12-17|10:15|*"});
        // Both forms have the same known problem, so the text is given twice, once for each row.
        dump("held-out: a call said once for two",
             "tenho que ligar pra operadora e depois pro banco",
             "Tenho que ligar pra operadora. E depois pro banco.",
             {"Ligar pra operadora|2026-12-16||*", "Ligar pro banco|2026-12-16||*"},
             "a verb said once for two (\"ligar pra operadora e depois pro banco\") reaches the "
             "second only for going and passing by",
             "a verb said once for two (\"ligar pra operadora e depois pro banco\") reaches the "
             "second only for going and passing by");
        dump("held-out: vinte e duas horas", "hoje às vinte e duas horas tomar o remédio",
             "Hoje, às vinte e duas horas, tomar o remédio.",
             {"Tomar o remédio|2026-12-16|22:00|*"});
    }
    void dictatedDumps()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QFETCH(QString, known);
        const PlanningContext days = context(QString(), {QStringLiteral("12:00-13:00")}, {});
        // Dictated dumps go through the same two calls as typed ones; no flag tells the reading
        // that the text came from speech.
        QList<Item> items = understand(input, days.today(), {});
        const auto placements = planItems(items, days);
        // Titles are compared without case because both forms share one list of expected rows, and
        // the punctuated form writes names such as "João" with a capital.
        const Score result = score(expected, items, placements, days, Qt::CaseInsensitive);
        // The row name decides which total is increased, so the prefix "held-out" is part of how
        // the test works. The conditional below yields the member itself, so the addition changes
        // the chosen score and not a copy.
        const bool heldOut = QByteArray(QTest::currentDataTag()).startsWith("held-out");
        (heldOut ? m_heldOut : m_dictated) += result;
        if (!known.isEmpty())
            QEXPECT_FAIL("", qPrintable(known), Continue);
        QVERIFY2(result.right == result.total, qPrintable(result.mismatch));
    }

    // Whatever arrives, the answer is sensible: no crash, no empty or letterless title, no
    // more drafts than an approval takes, estimates an approval accepts, no slot outside
    // the day window that the reply keeps quiet about, and the same answer every time.
    void badInput_data()
    {
        // In this table a count of -1 means that the number of items is not checked, and an empty
        // reply that the wording is not. The checks at the end of the test apply to those rows
        // too.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("reply");
        QString longDump;
        // Stops at the first repetition that reaches 9,900 characters. The truncate() after the
        // loop caps the text at 10,000 and leaves a shorter one as it is.
        while (longDump.size() < 9900)
            longDump += QStringLiteral("amanhã preciso ligar pro João às 10h, comprar pão e "
                                       "depois estudar umas 2h pra prova. ");
        longDump.truncate(10000);
        QStringList many;
        for (int i = 1; i <= 300; ++i)
            many << QStringLiteral("ligar pro cliente %1").arg(i);
        QTest::newRow("10,000 characters") << longDump << -1 << QString();
        // 300 tasks with the last 200 left out fit together when kMaxItems is 100. Changing that
        // constant therefore means changing the text in this row and the next as well.
        QTest::newRow("300 items on one line") << many.join(QStringLiteral(", ")) << kMaxItems
                                               << QStringLiteral("deixei de fora as últimas 200");
        QTest::newRow("300 lines") << QStringLiteral("- ") + many.join(QStringLiteral("\n- "))
                                   << kMaxItems << QStringLiteral("deixei de fora as últimas 200");
        // One unbroken word must still give one task. The loop at the end of the test holds its
        // title to the length limit.
        QTest::newRow("one word of 10,000 letters") << QString(10000, u'a') << 1 << QString();
        QTest::newRow("only emoji")
            << QStringLiteral("🎉🎉🔥👍🏽") << 0 << QStringLiteral("Eu sou a Mavi");
        // Emoji between and after the tasks must neither add items nor stay in the title, as the
        // bold "Comprar bolo" in the reply shows.
        QTest::newRow("emoji around tasks")
            << QStringLiteral("comprar bolo 🎂 e ligar pra vó ❤️ 👨‍👩‍👧") << 2
            << QStringLiteral("**Comprar bolo**");
        QTest::newRow("only filler") << QStringLiteral("tipo assim né, então, é isso aí") << 0
                                     << QStringLiteral("Eu sou a Mavi");
        // A day alone plans nothing, but the answer takes it up and asks for the tasks.
        QTest::newRow("only a day")
            << QStringLiteral("amanhã") << 0
            << QStringLiteral("Amanhã, combinado! E o que você precisa fazer?");
        QTest::newRow("only a day, abbreviated")
            << QStringLiteral("amn de manhã") << 0 << QStringLiteral("Amanhã, combinado!");
        QTest::newRow("only numbers")
            << QStringLiteral("123 456 7890 10 2026") << 0 << QStringLiteral("Eu sou a Mavi");
        QTest::newRow("only punctuation")
            << QStringLiteral(",,, ;;; ... !!! - * •") << 0 << QStringLiteral("Eu sou a Mavi");
        // Four phrases with an impossible hour, day or length still give four tasks: the number is
        // unusable, not the task.
        QTest::newRow("numbers out of range")
            << QStringLiteral("às 99h correr, dia 45 pagar a luz, 99999 minutos de leitura, "
                              "por 30 horas estudar")
            << 4 << QString();
        // 06:30 lies before 08:00. The time is kept, and the reply has to say so and name the
        // window it breaks.
        QTest::newRow("a time before the window is said")
            << QStringLiteral("6h30 correr no parque amanhã") << 1
            << QStringLiteral("Deixei **Correr no parque** amanhã às 6h30, como você pediu, mesmo "
                              "fora da sua janela do dia (8h às 22h).");
        // Good and bad numbers are mixed on purpose: "quinze pras nove" is a real time among an
        // impossible hour, an impossible day and a length above the limit. All six tasks must
        // remain.
        QTest::newRow("dictated numbers that make no time, or too much")
            << QStringLiteral("às trinta e nove ligar pra Ana, quinze pras nove academia, das "
                              "duas às cinco da tarde reunião, vinte e cinco horas de estudo, dia "
                              "quarenta pagar o aluguel e meia hora de yoga")
            << 6 << QStringLiteral("\"às trinta e nove\" não é um horário que exista");
        // Eleven tasks: ten introduced by an ordinal and one by "por último". Nothing but these
        // words separates them.
        QTest::newRow("a dictated list of twelve")
            << QStringLiteral("primeiro ligar pro banco segundo pagar a luz terceiro comprar pão "
                              "quarto lavar o carro quinto regar as plantas sexto ler um livro "
                              "sétimo arrumar a casa oitavo fazer o almoço nono correr décimo "
                              "meditar e por último dormir cedo")
            << 11 << QString();
        // 21:30 plus two hours ends at 23:30, past the window's end at 22:00. The "meia" belongs
        // to "meia-noite", the time of the second task, and not to "2 horas e". The reply names
        // both tasks in one sentence.
        QTest::newRow("a task that runs past the window is said")
            << QStringLiteral("às 21h30 estudar 2 horas e meia-noite tomar o remédio") << 2
            << QStringLiteral("Deixei **Estudar** e **Tomar o remédio** nos horários que você "
                              "pediu, mesmo fora da sua janela do dia (8h às 22h).");
    }
    void badInput()
    {
        QFETCH(QString, input);
        QFETCH(int, items);
        QFETCH(QString, reply);
        const PlanningContext days = context(QString(), {QStringLiteral("12:00-13:00")}, {});
        // With an empty list of stored items the input is the first message of a conversation.
        Turn turn = interpret(input, {}, days.today(), {});
        const auto placements = planItems(turn.items, days);
        const ReplyText answer = composeReply(turn, turn.items, placements, days, false);
        // Setting the variable MAVI_DEBUG, to whatever value, prints the plan of each row. That is
        // a quick way to get the lines for a new expectation.
        if (qEnvironmentVariableIsSet("MAVI_DEBUG"))
            qDebug().noquote() << describe(turn.items, placements).join(QLatin1Char('\n'));
        // Skipped for rows with -1. The upper limit after it is checked in any case.
        if (items >= 0)
            QCOMPARE(turn.items.size(), items);
        QVERIFY(turn.items.size() <= kMaxItems);
        QVERIFY(!answer.content.isEmpty());
        if (!reply.isEmpty())
            QVERIFY2(answer.content.contains(reply), qPrintable(answer.content));
        // Matches one letter of any script, so accented ones count as well. Being static, the
        // pattern is built once and not for each row.
        static const QRegularExpression letter(QStringLiteral("\\p{L}"),
                                               QRegularExpression::UseUnicodePropertiesOption);
        for (qsizetype i = 0; i < turn.items.size(); ++i) {
            const Item &item = turn.items.at(i);
            // A title needs at least one letter somewhere, which rules out empty ones and those
            // made of digits, marks or emoji. size() counts UTF-16 units, so an emoji may count as
            // two or more.
            QVERIFY2(item.title.contains(letter) && item.title.size() <= 121,
                     qPrintable(item.title));
            // Both limits are allowed values. An approval takes no estimate outside them, so even
            // an absurd length in the input has to end up in this range.
            QVERIFY(item.estimate >= kShortestTask && item.estimate <= kLongestTask);
            // An item may end up without a slot; the checks below are about the place of a slot
            // and do not apply to it.
            if (!placements.at(i))
                continue;
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(placements.at(i)->start, kZone);
            const QDateTime end = QDateTime::fromMSecsSinceEpoch(placements.at(i)->end, kZone);
            // The dates have to be compared too: a slot from 23:30 to 00:30 ends at a time of day
            // before 22:00 and would otherwise look as if it were inside. 8 and 22 are the default
            // window, which this test uses for each row.
            const bool inside = start.time() >= QTime(8, 0) && end.date() == start.date() &&
                                end.time() <= QTime(22, 0);
            // A slot outside the window is accepted when the reply names the task in bold and
            // speaks of the window. The asterisks keep a title from matching inside ordinary words
            // of the reply.
            const bool said =
                answer.content.contains(QStringLiteral("**") + item.title + QStringLiteral("**")) &&
                answer.content.contains(QStringLiteral("fora da sua janela"));
            QVERIFY2(inside || said, qPrintable(item.title));
            // Nor in the lunch pause or against another item, unless the user said that time.
            if (!item.minute) {
                // The pause is rebuilt on the day of the slot, since tasks may lie on different
                // days. Slots that touch it are fine: an end at 12:00 or a start at 13:00 passes.
                const QDateTime lunch(start.date(), QTime(12, 0), kZone);
                QVERIFY2(end <= lunch || start >= lunch.addSecs(3600), qPrintable(item.title));
                // Compares this item with each other placed one, including those with a time the
                // user gave. Two slots are apart when one ends no later than the other starts, so
                // back-to-back tasks pass.
                for (qsizetype j = 0; j < turn.items.size(); ++j) {
                    if (j != i && placements.at(j))
                        QVERIFY2(placements.at(j)->end <= placements.at(i)->start ||
                                     placements.at(j)->start >= placements.at(i)->end,
                                 qPrintable(item.title));
                }
            }
        }
        // Reads and plans the same input again from scratch. A result that depended on state left
        // over from the first pass would differ here.
        Turn again = interpret(input, {}, days.today(), {});
        const auto placedAgain = planItems(again.items, days);
        // Compares titles, groups, kinds, estimates, slots and the order of the items in one step.
        QCOMPARE(describe(again.items, placedAgain), describe(turn.items, placements));
    }

    // Numbers that make no time, duration or day: the item keeps none of them in its title,
    // the reply says what could not be used and what was done instead, and the slot is as
    // long as the draft says (describe() checks it). `first` is an earlier message whose
    // proposal the input follows up, or empty.
    void absurdNumbers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("reply");
        // The list for the reply holds pieces of text that must all occur in it; their order and
        // what stands between them are left open.
        auto row = [](const char *name, const QString &first, const QString &input, Turn::Kind kind,
                      const QStringList &expected, const QStringList &reply) {
            QTest::newRow(name) << first << input << int(kind) << expected << reply;
        };
        const auto n = Turn::Kind::New;
        // The length is dropped and the estimate falls back to the 90 minutes used for this task.
        // The plan begins at the first free quarter, and the reply quotes the unusable words and
        // names the replacement, 1h30.
        row("300 horas", {}, "estudar 300 horas", n,
            {"Estudar|Estudo|standard|90|2026-12-16|09:15"},
            {"\"300 horas\" não é uma duração que dê pra usar (uma tarefa vai de 5 min a 12h), "
             "então **Estudar** ficou com 1h30."});
        row("trezentas horas in words", {}, "estudar trezentas horas", n,
            {"Estudar|Estudo|standard|90|2026-12-16|09:15"}, {"\"trezentas horas\" não é uma"});
        // A length of zero is treated as unusable and replaced by the default of 60, unlike a
        // length that is merely too short.
        row("0 minutos", {}, "reunião de 0 minutos", n,
            {"Reunião|Trabalho|standard|60|2026-12-16|09:15"},
            {"\"0 minutos\" não é uma duração que dê pra usar", "**Reunião** ficou com 1h."});
        // Two minutes are raised to the minimum of 5 and not replaced by a default, and the kind
        // becomes "quick".
        row("2 minutos takes the shortest", {}, "correr 2 minutos", n,
            {"Correr|Saúde|quick|5|2026-12-16|09:15"},
            {"\"2 minutos\" é menos que o mínimo de uma tarefa, então **Correr** ficou com 5 "
             "min.",
             "**Correr** — hoje às 9h15 (5 min)"});
        // From 8 to 22 is 14 hours, above the limit of 12, so the length is given up. The start of
        // the range is kept: 08:00 has passed today, which moves the task to the 17th.
        row("a range longer than a task", {}, "estudar das 8 às 22h", n,
            {"Estudar|Estudo|standard|90|2026-12-17|08:00"},
            {"\"das 8 às 22h\" não é uma duração"});
        // With an impossible time the task is left without a slot, shown by the two empty fields
        // at the end. It is not put into the first free place, so the user can give the hour
        // again.
        row("25:99 leaves it untimed", {}, "às 25:99 correr", n, {"Correr|Saúde|standard|60||"},
            {"\"às 25:99\" não é um horário que exista, então deixei **Correr** sem horário"});
        row("trinta e nove leaves it untimed", {}, "ligar pra Ana às trinta e nove", n,
            {"Ligar pra Ana|Pessoal|quick|5||"}, {"\"às trinta e nove\" não é um horário"});
        // The hour is valid and the minutes are not. The time is dropped as a whole and not cut
        // down to 19:00.
        row("minutes past the hour", {}, "jantar às dezenove e setenta", n,
            {"Jantar|Pessoal|standard|60||"}, {"\"às dezenove e setenta\" não é um horário"});
        // An impossible day, unlike an impossible hour, falls back to today, and the task does get
        // a slot.
        row("dia 45", {}, "dia 45 pagar a luz", n,
            {"Pagar a luz|Finanças|quick|5|2026-12-16|09:15"},
            {"\"dia 45\" não existe no calendário, então deixei **Pagar a luz** pra hoje."});
        row("dia trinta e dois in words", {}, "dia trinta e dois pagar a luz", n,
            {"Pagar a luz|Finanças|quick|5|2026-12-16|09:15"},
            {"\"dia trinta e dois\" não existe"});
        // The usable part survives: day and hour are kept, and just the length goes back to the
        // default of 60.
        row("one usable, one not", {}, "amanhã às 10h reunião de 0 minutos", n,
            {"Reunião|Trabalho|standard|60|2026-12-17|10:00"}, {"\"0 minutos\" não é"});
        // The quote in the reply keeps the capital letter, so the words are shown as the user
        // wrote them.
        row("said in a sentence of its own", {}, "Estudar pra prova. Trezentas horas.", n,
            {"Estudar pra prova|Estudo|standard|90|2026-12-16|09:15"},
            {"\"Trezentas horas\" não é uma duração"});
        const QString day = QStringLiteral("academia e terminar o relatório");
        // Nothing in the message can be used, so the plan stays as it was: 60 minutes from 09:15,
        // then 90 minutes from 10:15, which end at 11:45 before lunch.
        row("an edit with only a time that makes none keeps the item", day,
            "coloca a academia às 25h", Turn::Kind::Unusable,
            {"Academia|Saúde|standard|60|2026-12-16|09:15",
             "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"},
            {"\"às 25h\" não é um horário que exista, então deixei **Academia** como estava."});
        // The day is applied and the hour dropped, so the turn counts as an edit. The task moves
        // to the start of the window on the 17th, and the report keeps its 10:15 although 09:15 is
        // now free.
        row("an edit with a usable day and a time that is not", day,
            "coloca a academia amanhã às 25h", Turn::Kind::Edited,
            {"Academia|Saúde|standard|60|2026-12-17|08:00",
             "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"},
            {"Pronto, ajustei **Academia**", "\"às 25h\" não é um horário"});
        // Too long a length changes nothing in a stored task: it keeps the 90 minutes it had.
        row("a new duration too long for a task", day, "o relatório leva 300 horas",
            Turn::Kind::Unusable,
            {"Academia|Saúde|standard|60|2026-12-16|09:15",
             "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"},
            {"\"300 horas\" não é uma duração que dê pra usar"});
        // Too short a length does change the task, to the minimum of 5, so the turn is Edited and
        // not Unusable. The report does not move up into the time that becomes free.
        row("a new duration too short", day, "a academia eu faço 3 minutos", Turn::Kind::Edited,
            {"Academia|Saúde|quick|5|2026-12-16|09:15",
             "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"},
            {"\"3 minutos\" é menos que o mínimo"});
    }
    void absurdNumbers()
    {
        QFETCH(QString, first);
        QFETCH(QString, input);
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, reply);
        const PlanningContext days = context(QString(), {QStringLiteral("12:00-13:00")}, {});
        QList<Item> stored;
        // Without a first message the stored list stays empty, and interpret() treats the input as
        // the start of a conversation.
        if (!first.isEmpty()) {
            QList<Item> proposal = understand(first, days.today(), {});
            // Planned before storing, for the same reason as in the follow-up tests: the expected
            // rows count on untouched tasks staying where this call put them.
            planItems(proposal, days);
            for (const Item &item : proposal)
                stored.append(Item::fromJson(item.toJson()));
        }
        Turn turn = interpret(input, stored, days.today(), {});
        const auto placements = planItems(turn.items, days);
        const ReplyText answer = composeReply(turn, turn.items, placements, days, false);
        // Checked before the plan, so a message that was misread is reported as such and not as a
        // wrong slot.
        QCOMPARE(int(turn.kind), kind);
        // An exact comparison, order included. It also fails when a slot and its estimate
        // disagree, since describe() then returns its error line instead of the plan.
        QCOMPARE(describe(turn.items, placements), expected);
        for (const QString &part : reply)
            QVERIFY2(answer.content.contains(part), qPrintable(answer.content));
        // An item left without a time for want of one is not said to have found no room.
        QVERIFY2(!answer.content.contains(QStringLiteral("Não encontrei espaço")),
                 qPrintable(answer.content));
        // What could not be used is said once, never again in the next turn.
        QList<Item> next;
        // The items are stored and read back once more, now after the turn with the unusable
        // number, to see what the next message still knows about it.
        for (const Item &item : turn.items)
            next.append(Item::fromJson(item.toJson()));
        // Thanks change no task, so whatever the next reply said about unusable numbers could only
        // come from the stored items.
        Turn thanks = interpret(QStringLiteral("obrigada"), next, days.today(), {});
        const auto again = planItems(thanks.items, days);
        // "Não é" occurs in the sentences on impossible times and unusable lengths, so finding it
        // here would mean that one of them was repeated.
        QVERIFY(!composeReply(thanks, thanks.items, again, days, false)
                     .content.contains(QStringLiteral("não é")));
    }

    // Qt Test calls the function with this name after the last test, wherever it is declared. The
    // totals are therefore complete, even though other tests follow below.
    void cleanupTestCase()
    {
        auto line = [](const char *corpus, const char *what, const Score &s) {
            // A total of 0 happens when just some of the tests are run. Skipping it avoids an
            // empty line and a division by zero. The 100.0 makes the division a floating-point
            // one: 45 of 50 prints as 90.0 %.
            if (s.total > 0)
                qInfo("%s corpus: %d of %d %s fully right (%.1f %%)", corpus, s.right, s.total,
                      what, 100.0 * s.right / s.total);
        };
        line("informal", "items", m_informal);
        line("informal", "follow-ups", m_followUps);
        line("dictated", "items", m_dictated);
        line("held-out dictated", "items", m_heldOut);
    }

    // Rows for brainDumps(), which is defined further down and found by its name. Unlike the
    // corpora above, they give the exact group, kind, estimate and slot of each item in the order
    // of the message.
    void brainDumps_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("pauses");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("expected");
        const QStringList lunch{QStringLiteral("12:00-13:00")};

        // Three tasks fill the morning one after the other: 90 minutes from 09:15, 30 from 10:45
        // and 5 from 11:15. The "amanhã" belongs to the appointment alone here; "preciso" starts
        // afresh on today's date.
        QTest::newRow("commas, e, preciso, tenho, amanhã, quick reply")
            << "amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade, comprar "
               "presente da minha mãe e responder o Pedro"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Consulta|Saúde|standard|60|2026-12-17|10:00",
                           "Terminar a proposta do Andrade|Trabalho|standard|90|2026-12-16|09:15",
                           "Comprar presente da minha mãe|Pessoal|standard|30|2026-12-16|10:45",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:15"};
        // Studying goes to the user's own "Estudos" and not to the built-in "Estudo" of other
        // rows. The dentist fits neither of the two given categories and falls under "Saúde". The
        // slots follow each other: 09:15 + 60 is 10:15, and + 45 is 11:00.
        QTest::newRow("list lines, também, explicit hour, user's own categories")
            << "- estudar inglês 1h\n- lavar a louça\n- também ligar pro dentista"
            << QStringList{"Estudos", "Casa"} << QString() << lunch << QStringList()
            << QStringList{"Estudar inglês|Estudos|standard|60|2026-12-16|09:15",
                           "Lavar a louça|Casa|standard|45|2026-12-16|10:15",
                           "Ligar pro dentista|Saúde|quick|5|2026-12-16|11:00"};
        // The length is cut out of the middle together with the "de" after it, so the title reads
        // on as "Estudar espanhol".
        QTest::newRow("minutes in the middle")
            << "estudar 30 minutos de espanhol" << QStringList() << QString() << lunch
            << QStringList() << QStringList{"Estudar espanhol|Estudo|standard|30|2026-12-16|09:15"};
        // The range sets both the start and the estimate, 16 − 14 = 2 hours or 120 minutes. The
        // contract comes second in the message but earlier in the day, and the lines keep the
        // order of the message.
        QTest::newRow("range, meia hora, uma hora e meia, evening, semicolons")
            << "reunião com o cliente das 14h às 16h; tenho que ler o contrato por meia hora; "
               "academia "
               "uma hora e meia à noite"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Reunião com o cliente|Trabalho|standard|120|2026-12-16|14:00",
                           "Ler o contrato|Trabalho|standard|30|2026-12-16|09:15",
                           "Academia|Saúde|standard|90|2026-12-16|18:00"};
        // Another day begins at the start of the window, 08:00, since the limit of 09:15 comes
        // from the current time and holds for today alone.
        QTest::newRow("weekday, pagar is quick")
            << "na sexta pagar o boleto do condomínio" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Pagar o boleto do condomínio|Finanças|quick|5|2026-12-18|08:00"};
        // "Dia 20" without a month is the next 20th, four days ahead and a Sunday.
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
        // Four ways to write a time. The lunch at 12:00 is placed inside the pause because the
        // hour was said. "Amanhã" in the third line does not carry over to the fourth, which is
        // back on today.
        QTest::newRow("10:30, 9h30, meio-dia, as 3 da tarde")
            << "10:30 call com a equipe\nalmoço com a Ana ao meio-dia\namanhã reunião 9h30\nàs "
               "3 da tarde buscar as crianças"
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Call com a equipe|Trabalho|standard|60|2026-12-16|10:30",
                           "Almoço com a Ana|Social|standard|60|2026-12-16|12:00",
                           "Reunião|Trabalho|standard|60|2026-12-17|09:30",
                           "Buscar as crianças|Pessoal|standard|30|2026-12-16|15:00"};
        // The afternoon begins at 12:00, but that hour is blocked until 13:00, so the bank gets
        // 13:00. The second task is said later and still lands in the morning.
        QTest::newRow("afternoon preference skips the lunch pause; morning preference")
            << "à tarde ir ao banco e hoje de manhã responder os e-mails" << QStringList()
            << QString() << lunch << QStringList()
            << QStringList{"Ir ao banco|Finanças|standard|30|2026-12-16|13:00",
                           "Responder os e-mails|Trabalho|quick|5|2026-12-16|09:15"};
        QTest::newRow("one errand with a list of things")
            << "comprar pão, leite e ovos" << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Comprar pão, leite e ovos|Pessoal|standard|30|2026-12-16|09:15"};
        // 08:00 is over at 09:07, so the first possible day for that hour is the 17th.
        QTest::newRow("a time already past today means tomorrow")
            << "às 8h correr no parque" << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Correr no parque|Saúde|standard|60|2026-12-17|08:00"};
        // The heading gives the day to both lines. The first task takes 08:00 to 09:00 and the
        // second starts right after it.
        QTest::newRow("heading day applies to the list below it")
            << "Amanhã:\n- mercado\n- ligar pra minha avó" << QStringList() << QString() << lunch
            << QStringList()
            << QStringList{"Mercado|Casa|standard|60|2026-12-17|08:00",
                           "Ligar pra minha avó|Pessoal|quick|5|2026-12-17|09:00"};
        // Each heading replaces the day before it. On the 17th the payment gets 08:00 although it
        // is listed after the dentist at 16:00, because it has no hour of its own. The three hours
        // in brackets give 180 minutes.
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
        // The visit lasts from 09:00 to 10:00, so "depois" rules out the free time from 08:00 and
        // the bank gets 10:00. The new sentence names no day and stays on the 17th; its afternoon
        // starts after lunch at 13:00.
        QTest::newRow("depois waits for the task before; a new sentence goes on with the day")
            << "Amanhã tenho dentista às 9h e depois preciso ir ao banco. À tarde, reunião com o "
               "João."
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Dentista|Saúde|standard|60|2026-12-17|09:00",
                           "Ir ao banco|Finanças|standard|30|2026-12-17|10:00",
                           "Reunião com o João|Trabalho|standard|60|2026-12-17|13:00"};
        // The full stop after "Dr" must not end the task. The purchases form one item despite the
        // commas and the "e", while the full stop before "Comprar" does separate two tasks.
        QTest::newRow("an abbreviation's period ends no sentence; a shopping list stays one")
            << "Marcar consulta com o Dr. Oscar para sexta às 9h. Comprar ração para o cachorro, "
               "remédio para a gata e areia."
            << QStringList() << QString() << lunch << QStringList()
            << QStringList{"Marcar consulta com o Dr. Oscar|Saúde|quick|5|2026-12-18|09:00",
                           "Comprar ração para o cachorro, remédio para a gata e areia|Saúde|"
                           "standard|30|2026-12-16|09:15"};
        // Writing takes 90 minutes and has to end by 11:00, so it is placed first, from 09:15 to
        // 10:45. Reviewing would then run until 12:15, into the pause, and moves to 13:00. The
        // deadline is not passed on to the first task.
        QTest::newRow("a deadline bounds the end and goes first")
            << "Revisar o código e escrever a proposta até as 11h." << QStringList() << QString()
            << lunch << QStringList()
            << QStringList{"Revisar o código|Trabalho|standard|90|2026-12-16|13:00",
                           "Escrever a proposta|Trabalho|standard|90|2026-12-16|09:15"};
        // An empty expectation: no item at all may come out of a greeting.
        QTest::newRow("small talk plans nothing")
            << "oi Mavi, tudo bem?" << QStringList() << QString() << lunch << QStringList()
            << QStringList();

        // Slot planning: the user's window, pauses by weekday, existing schedules, no room.
        QTest::newRow("window starts later")
            << "amanhã escrever o artigo" << QStringList() << QStringLiteral("10:30-18:00")
            << QStringList() << QStringList()
            << QStringList{"Escrever o artigo|Estudo|standard|90|2026-12-17|10:30"};
        // The 16th is a Wednesday, so its pause until 11:00 pushes the first task back. The 17th
        // has no pause and starts at 08:00. Lunch is not passed here, which is why 90 minutes from
        // 11:00 are possible.
        QTest::newRow("pause on Wednesdays only")
            << "estudar para a prova e amanhã estudar para a prova" << QStringList() << QString()
            << QStringList{"09:00-11:00@3"} << QStringList()
            << QStringList{"Estudar para a prova|Estudo|standard|90|2026-12-16|11:00",
                           "Estudar para a prova|Estudo|standard|90|2026-12-17|08:00"};
        // Between the taken times just 10:00 to 10:45 is free before lunch. The 90 minutes do not
        // fit and go to 13:00; the 45 minutes of the second task fill the gap exactly, so touching
        // taken time on both sides is allowed.
        QTest::newRow("existing schedules are avoided")
            << "revisar o código e arrumar o quarto" << QStringList() << QString() << lunch
            << QStringList{"09:00-10:00", "10:45-12:00"}
            << QStringList{"Revisar o código|Trabalho|standard|90|2026-12-16|13:00",
                           "Arrumar o quarto|Casa|standard|45|2026-12-16|10:00"};
        // From 09:15 to the end of the window at 09:30 there are 15 minutes. The report with its
        // 90 gets no slot and keeps empty fields, and the reply of 5 minutes still fits.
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
        // Most rows start from this plan: 60 minutes from 09:15, 90 from 10:15 and 5 from 11:45.
        // The rows expect a task the follow-up does not mention to keep exactly its slot.
        const QString day = QStringLiteral("academia, terminar o relatório e responder o Pedro");
        // Moving the first task frees 09:15 to 10:15, and the other two must not slide forward
        // into it.
        QTest::newRow("a time for one item moves only that item")
            << day << "coloca a academia às 18h" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|18:00",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        QTest::newRow("removing an item keeps the others where they were")
            << day << "tira o Pedro" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15"};
        // Just the day is new. The hour from the first message, 10:00, has to be kept for the new
        // date.
        QTest::newRow("a new day for one item")
            << "consulta às 10h amanhã e comprar remédio"
            << "a consulta é na sexta" << int(Turn::Kind::Edited)
            << QStringList{"Consulta|Saúde|standard|60|2026-12-18|10:00",
                           "Comprar remédio|Saúde|standard|30|2026-12-16|09:15"};
        // From 10:15 the report would now last until 12:15, over the task at 11:45 and into lunch.
        // It is the one that moves, to 13:00, and the task at 11:45 stays.
        QTest::newRow("a new duration re-plans that item")
            << day << "o relatório leva 2 horas" << int(Turn::Kind::Edited)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|120|2026-12-16|13:00",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        // The new task goes behind the last one: 11:45 + 5 is 11:50, and it ends before lunch.
        QTest::newRow("more items extend the proposal")
            << day << "também preciso ligar pra minha irmã" << int(Turn::Kind::New)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45",
                           "Ligar pra minha irmã|Pessoal|quick|5|2026-12-16|11:50"};
        // A wish to change things that names no task. The turn is of its own kind, and the plan
        // stays as it was until the user says what to change.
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
        // There is a new day but no task that fits "algo", so nothing may move. The kind tells
        // this apart from an edit.
        QTest::newRow("a vague move asks which item")
            << day << "Mover algo pra amanhã" << int(Turn::Kind::NotFound)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        // A length alone makes no new task when its name is not in the proposal, unlike a task
        // with a verb such as "ler o livro duas horas".
        QTest::newRow("a duration for something not proposed adds nothing")
            << day << "a reunião leva 2 horas" << int(Turn::Kind::NotFound)
            << QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15",
                           "Terminar o relatório|Trabalho|standard|90|2026-12-16|10:15",
                           "Responder o Pedro|Pessoal|quick|5|2026-12-16|11:45"};
        // "A prova eu estudo" has to be recognised as "Estudar pra prova". Its old place from
        // 09:15 to 10:45 is too short for 120 minutes because the next task follows at once, and
        // so it goes to 13:00.
        QTest::newRow("an item said again with how long changes it, adds nothing")
            << "estudar pra prova e lavar a louça"
            << "a prova eu estudo duas horas" << int(Turn::Kind::Edited)
            << QStringList{"Estudar pra prova|Estudo|standard|120|2026-12-16|13:00",
                           "Lavar a louça|Casa|standard|45|2026-12-16|10:45"};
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
        // Called for its effect on the items, since the returned list is not used. Without it
        // there would be no earlier plan for the untouched tasks to keep.
        planItems(proposal, days);
        // What the next turn reads back from storage.
        QList<Item> stored;
        for (const Item &item : proposal)
            stored.append(Item::fromJson(item.toJson()));
        // Gets the items as read back from JSON and not the proposal itself, so the row also
        // covers what storing does to them.
        Turn turn = interpret(followUp, stored, days.today(), {});
        const auto placements = planItems(turn.items, days);
        if (qEnvironmentVariableIsSet("MAVI_DEBUG"))
            qDebug().noquote() << describe(turn.items, placements).join(QLatin1Char('\n'));
        // The kind is compared first: when the message was understood wrongly, that is the more
        // useful failure than the slots that follow from it.
        QCOMPARE(int(turn.kind), kind);
        QCOMPARE(describe(turn.items, placements), expected);
    }

    void replySaysWhatDidNotFit()
    {
        // At 09:07 the first free quarter is 09:15, so this window leaves 15 minutes: enough for
        // an answer of 5 and not for a report of 90. Both sides of the reply can be checked with
        // one message.
        const PlanningContext days = context(QStringLiteral("08:00-09:30"), {}, {});
        Turn turn = interpret(QStringLiteral("escrever o relatório e responder a Júlia"), {},
                              days.today(), {});
        const auto placements = planItems(turn.items, days);
        const ReplyText reply = composeReply(turn, turn.items, placements, days, false);
        // The sentence must name the task and the day that had no room, not just say that
        // something is missing.
        QVERIFY2(reply.content.contains(QStringLiteral(
                     "Não encontrei espaço livre para **Escrever o relatório** hoje")),
                 qPrintable(reply.content));
        QVERIFY(reply.content.contains(QStringLiteral("**Responder a Júlia** — hoje às 9h15")));
        // At least one suggestion has to be offered, even though part of the plan failed, and no
        // more than three.
        QVERIFY(!reply.suggestions.isEmpty() && reply.suggestions.size() <= 3);
        // The title is made from the tasks and also includes the one that got no slot. The empty
        // second argument leaves the tasks as the source of the text.
        QCOMPARE(conversationTitle(turn.items, QString()),
                 QStringLiteral("Escrever o relatório e responder a Júlia"));
    }

    void categoryHabitsAreAWish()
    {
        PlanningContext days = context(QString(), {}, {});
        // The key is in lower case, while the group of the item is written "Saúde"; the lookup is
        // expected to match the two.
        days.preferred.insert(QStringLiteral("saúde"), pause(QStringLiteral("18:00-20:00")));
        QList<Item> items = understand(QStringLiteral("academia"), days.today(), {});
        // The habit wins over the first free time: without it the task would be placed at 09:15.
        // The arguments are complete before describe() starts, so it sees the items as planItems()
        // left them.
        QCOMPARE(describe(items, planItems(items, days)),
                 QStringList{"Academia|Saúde|standard|60|2026-12-16|18:00"});
        // Fills the preferred hours completely. The task is expected to move to the first free
        // time of the day and not to stay unplaced, so a habit is weaker than a request.
        days.busy.append(busy(QStringLiteral("18:00-20:00")));
        // Read again to get fresh items; those from the first round have already been through a
        // planning.
        items = understand(QStringLiteral("academia"), days.today(), {});
        QCOMPARE(describe(items, planItems(items, days)),
                 QStringList{"Academia|Saúde|standard|60|2026-12-16|09:15"});
        // A part of the day the user asked for is kept even when it is full.
        items = understand(QStringLiteral("academia à noite"), days.today(), {});
        // The day now ends at minute 1200, 20:00, and 18:00 to 20:00 is taken, so the evening has
        // no room left. The day itself is still free from 09:15, but "à noite" must not be traded
        // for it and the task stays without a slot.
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
        // Unlike the other tests, this one passes the categories of the row, so a user's own names
        // can appear as groups. An empty list leaves the built-in ones.
        QList<Item> items = understand(input, days.today(), categories);
        const auto placements = planItems(items, days);
        if (qEnvironmentVariableIsSet("MAVI_DEBUG"))
            qDebug().noquote() << describe(items, placements).join(QLatin1Char('\n'));
        // A greeting gives no items, and describe() then returns an empty list, which is equal to
        // the empty expectation of its row.
        QCOMPARE(describe(items, placements), expected);
    }
};

// Provides a main() with a core application and without the GUI module, so the test runs on a
// machine without a display. The .moc file has to be included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMavi)
#include "tst_mavi.moc"
