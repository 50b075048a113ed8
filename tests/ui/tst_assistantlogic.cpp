/*
 * Feeds fixed inputs to the assistant's parsing, labelling, sorting and layout code and compares
 * the results with values worked out by hand. Dates hang on one fixed day passed in as "today", so
 * the results do not change with the day of the run. The small builders make drafts, conversations
 * and timestamps in the system's time zone, and clock() reads them back in the same zone. The
 * draft card test is one long sequence in which later steps rely on the rows as earlier steps left
 * them. The voice texts are tried on real files in a temporary directory.
 */
#include "service/speech/voicemodels.h"
#include "ui/api/servicesupport.h"
#include "ui/assistant/assistantplacement.h"
#include "ui/assistant/conversationstate.h"
#include "ui/assistant/draftreview.h"
#include "ui/assistant/messagetext.h"
#include "ui/assistant/voicemodelstore.h"
#include "ui/assistant/voicerecorder.h"
#include "ui/settings/voicechoice.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orvalo::ui;
using messagetext::Emphasis;
using messagetext::Run;

// Lets QList<Run> be a column of test data and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Run>)

namespace {

const QDate kToday(2026, 12, 16); // a Wednesday

// Built from local time, so that "15:00" means the same to the test and to code that reads the
// timestamp locally, whatever the machine's zone.
QString stamp(const QDate &day, int hour, int minute = 0)
{
    return isoTimestamp(QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone()));
}

// The defaults give an untimed draft of type "standard" with an estimate of 30 minutes in the
// group "Trabalho". Pass std::nullopt as the estimate to test the duration that follows from the
// type.
TaskDraft draft(const QString &title, std::optional<QString> start = std::nullopt,
                std::optional<QString> end = std::nullopt, std::optional<int> estimate = 30,
                const QString &type = QStringLiteral("standard"))
{
    TaskDraft d;
    d.title = title;
    d.group = QStringLiteral("Trabalho");
    d.type = type;
    d.estimate = estimate;
    d.startDate = start;
    d.endDate = end;
    return d;
}

// A draft without a time gives an empty string, which no expected "HH:mm" can match.
QString clock(const std::optional<QString> &timestamp)
{
    return timestamp ? parseTimestamp(*timestamp).toLocalTime().toString("HH:mm") : QString();
}

// Both timestamps are the same moment. Without a title the history has to supply its own text.
Conversation conversation(const QString &id, const QDateTime &updated,
                          std::optional<QString> title = std::nullopt)
{
    Conversation c;
    c.id = id;
    c.title = title;
    c.createdAt = c.updatedAt = isoTimestamp(updated);
    return c;
}

} // namespace

// The assistant's logic that needs no service: how Mavi's messages are
// read, how the draft card edits and labels drafts, how the history is
// grouped, where the bar sits and how loud the microphone is.
class TestAssistantLogic : public QObject
{
    Q_OBJECT

private slots:
    void emphasis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Run>>("runs");
        const auto plain = [](const char *t) { return Run{QString::fromUtf8(t), Emphasis::None}; };
        const auto strong = [](const char *t) {
            return Run{QString::fromUtf8(t), Emphasis::Strong};
        };
        const auto italic = [](const char *t) {
            return Run{QString::fromUtf8(t), Emphasis::Italic};
        };
        QTest::newRow("plain") << "Tudo certo." << QList<Run>{plain("Tudo certo.")};
        QTest::newRow("strong") << "Às **10h** consulta"
                                << QList<Run>{plain("Às "), strong("10h"), plain(" consulta")};
        QTest::newRow("italic") << "um *respiro* antes"
                                << QList<Run>{plain("um "), italic("respiro"), plain(" antes")};
        QTest::newRow("both") << "**a** e *b*"
                              << QList<Run>{strong("a"), plain(" e "), italic("b")};
        // Two pairs with nothing between them are kept as typed and in one run, not dropped as
        // empty emphasis.
        QTest::newRow("empty double is no run") << "****" << QList<Run>{plain("****")};
        // A lone asterisk, as in a sum, stays text because nothing closes it.
        QTest::newRow("unclosed") << "5 * 3 = 15" << QList<Run>{plain("5 * 3 = 15")};
        // The opening "**" finds no closing pair. Its first asterisk becomes plain text, and the
        // second one pairs with the last to make "a" italic.
        QTest::newRow("double falls back to single")
            << "**a*" << QList<Run>{plain("*"), italic("a")};
        QTest::newRow("run keeps line breaks")
            << "*linha\numa*" << QList<Run>{italic("linha\numa")};
        // No text gives no runs at all, not one empty run.
        QTest::newRow("empty") << "" << QList<Run>{};
    }
    void emphasis()
    {
        QFETCH(QString, text);
        QFETCH(QList<Run>, runs);
        QCOMPARE(messagetext::parseEmphasis(text), runs);
    }

    void styledTextShowsMarkupAsTyped()
    {
        // One input for the three steps together: typed tags and "&" are escaped, emphasis becomes
        // a styled span, and a line feed becomes <br>. The pipes of a table stay as they are.
        const QString styled =
            messagetext::styledText("<b>oi</b> & **<img src=x>**\n| a | b |", "#c9a8f5");
        QVERIFY(!styled.contains("<b>"));
        QVERIFY(!styled.contains("<img"));
        QVERIFY(styled.contains("&lt;b&gt;oi&lt;/b&gt; &amp; "));
        // The text inside a strong run must be escaped too. Otherwise the typed <img> would be
        // read as markup by whatever shows the rich text.
        QVERIFY(styled.contains("font-weight:600;color:#c9a8f5\">&lt;img src=x&gt;</span>"));
        QVERIFY(styled.contains("<br>| a | b |"));
        // Emoji and long texts pass whole.
        const QString dump = QString("🙂 tarefa ").repeated(1000);
        // The unit is 10 UTF-16 code units long, as the emoji takes two, so the text has 10000.
        // Equal length shows that nothing is cut and that plain text gets no tags around it.
        QCOMPARE(messagetext::styledText(dump, "#fff").size(), dump.size());
    }

    void actionLines()
    {
        QCOMPARE(messagetext::actionLine("task_created", "Ligar pro Pedro"),
                 QStringLiteral("Criou: Ligar pro Pedro"));
        // With an empty title the colon goes too.
        QCOMPARE(messagetext::actionLine("schedule_deleted", ""),
                 QStringLiteral("Removeu agendamento"));
        QCOMPARE(messagetext::actionLabel("schedule_updated"), QStringLiteral("Reagendou"));
        // An action that is not known is shown by its raw name, so a new one still gives a line.
        QCOMPARE(messagetext::actionLabel("something_new"), QStringLiteral("something_new"));
    }

    // Weeks run from Monday to Sunday. From Wednesday the 16th, the days up to Sunday the 20th get
    // their bare name, the 21st to the 27th get "próx.", and from the 28th on the date is shown.
    // Past days show the date as well.
    void dayLabels_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        const QDate sunday(2026, 12, 13);
        const QDate monday(2026, 12, 14);
        QTest::newRow("today") << kToday << kToday << "hoje";
        QTest::newRow("tomorrow") << kToday << kToday.addDays(1) << "amanhã";
        QTest::newRow("past") << kToday << QDate(2026, 12, 5) << "05/12";
        QTest::newRow("this week") << kToday << QDate(2026, 12, 19) << "sábado";
        QTest::newRow("coming sunday") << kToday << QDate(2026, 12, 20) << "domingo";
        QTest::newRow("next week") << kToday << QDate(2026, 12, 21) << "próx. segunda";
        QTest::newRow("end of next week") << kToday << QDate(2026, 12, 27) << "próx. domingo";
        QTest::newRow("beyond") << kToday << QDate(2026, 12, 28) << "28/12";
        // "Tomorrow" goes before the week rule: Monday the 14th is already in the next week as
        // seen from Sunday the 13th, but is called "amanhã". The Tuesday after it gets "próx.".
        QTest::newRow("sunday: monday") << sunday << sunday.addDays(1) << "amanhã";
        QTest::newRow("sunday: tuesday") << sunday << sunday.addDays(2) << "próx. terça";
        QTest::newRow("monday: sunday") << monday << QDate(2026, 12, 20) << "domingo";
        QTest::newRow("monday: next monday") << monday << monday.addDays(7) << "próx. segunda";
        // The 31st is a Thursday and the 5th the Tuesday of the following week, so the week count
        // must carry across the change of year.
        QTest::newRow("new year") << QDate(2026, 12, 31) << QDate(2027, 1, 5) << "próx. terça";
    }
    void dayLabels()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QCOMPARE(drafts::dayLabel(day, today), label);
    }

    // Minutes after an hour take two digits (125 is 2 * 60 + 5, so "2h 05"), and whole hours show
    // none.
    void durations_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("5") << 5 << "5min";
        QTest::newRow("45") << 45 << "45min";
        QTest::newRow("60") << 60 << "1h";
        QTest::newRow("90") << 90 << "1h 30";
        QTest::newRow("125") << 125 << "2h 05";
        QTest::newRow("180") << 180 << "3h";
    }
    void durations()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(drafts::durationText(minutes), text);
    }

    // An estimate of the draft's own is used as it is. Without one the type decides: 5 minutes for
    // "quick", 30 for "standard".
    void effectiveDuration()
    {
        QCOMPARE(drafts::effectiveMinutes(draft("a", {}, {}, std::nullopt, "quick")), 5);
        QCOMPARE(drafts::effectiveMinutes(draft("a", {}, {}, std::nullopt, "standard")), 30);
        QCOMPARE(drafts::effectiveMinutes(draft("a", {}, {}, 90)), 90);
    }

    void cardSortsOnceAndEditsInPlace()
    {
        DraftReviewModel model;
        // Attached before the first change, so it checks the model's signals and indexes through
        // the edits that follow.
        QAbstractItemModelTester tester(&model);
        model.setToday(kToday);
        model.setDrafts(
            {draft("sem hora 1"), draft("tarde", stamp(kToday, 15), stamp(kToday, 16)),
             draft("sem hora 2"),
             draft("manhã", stamp(kToday.addDays(1), 9), stamp(kToday.addDays(1), 10))});
        QStringList titles;
        for (const TaskDraft &d : model.drafts())
            titles << d.title;
        // Timed drafts come first by start, today's 15:00 before tomorrow's 09:00. Untimed ones
        // follow in the order they were given.
        QCOMPARE(titles, (QStringList{"tarde", "manhã", "sem hora 1", "sem hora 2"}));
        QCOMPARE(model.data(model.index(0), DraftReviewModel::DayLabelRole).toString(), "hoje");
        QCOMPARE(model.data(model.index(1), DraftReviewModel::DayLabelRole).toString(), "amanhã");

        // Moving the first one later does not move its row.
        model.setStartTime(0, "18:00");
        QCOMPARE(model.drafts().at(0).title, QStringLiteral("tarde"));
        QCOMPARE(clock(model.drafts().at(0).startDate), QStringLiteral("18:00"));
        // The draft ran from 15:00 to 16:00, but its estimate is 30. The new end follows the
        // estimate and not the old span.
        QCOMPARE(clock(model.drafts().at(0).endDate), QStringLiteral("18:30")); // effective 30

        // An end at or before the start changes nothing.
        model.setEndTime(0, "18:00");
        // Equal and earlier ends are both refused, and the estimate stays as it was too.
        model.setEndTime(0, "17:30");
        QCOMPARE(clock(model.drafts().at(0).endDate), QStringLiteral("18:30"));
        QCOMPARE(model.drafts().at(0).estimate, std::optional(30));
        model.setEndTime(0, "19:45");
        // From 18:00 to 19:45 is 105 minutes: a new end rewrites the estimate, from which the
        // duration text follows.
        QCOMPARE(model.drafts().at(0).estimate, std::optional(105));
        QCOMPARE(model.data(model.index(0), DraftReviewModel::DurationTextRole).toString(),
                 "1h 45");

        model.setDuration(1, 120);
        // The start stays and the end moves: 09:00 plus 120 minutes is 11:00.
        QCOMPARE(clock(model.drafts().at(1).endDate), QStringLiteral("11:00"));
        QCOMPARE(model.drafts().at(1).startDate, std::optional(stamp(kToday.addDays(1), 9)));

        // "+" sets 09:00 today whatever the hour, for the effective duration.
        model.addTime(2);
        // 09:00 today is before the 18:00 of row 0, yet the draft is still found at row 2. A
        // second sorting would show here, and the view's row numbers would then point at other
        // drafts.
        QCOMPARE(model.drafts().at(2).startDate, std::optional(stamp(kToday, 9)));
        QCOMPARE(model.drafts().at(2).endDate, std::optional(stamp(kToday, 9, 30)));
        QVERIFY(model.data(model.index(2), DraftReviewModel::TimedRole).toBool());

        // A duration on an untimed draft sets only the estimate.
        model.setDuration(3, 45);
        QCOMPARE(model.drafts().at(3).estimate, std::optional(45));
        QVERIFY(!model.drafts().at(3).startDate);

        // Made only now, so it counts the group changes from here on and not those of the setup.
        QSignalSpy groups(&model, &DraftReviewModel::groupNamesChanged);
        model.setGroup(3, "Casa");
        // Three drafts share "Trabalho", but the name is listed once.
        QCOMPARE(model.groupNames(), (QStringList{"Trabalho", "Casa"}));
        model.setTitle(3, "Lavar roupa");
        // A blank group is ignored: the draft keeps "Casa". Neither this nor the change of title
        // announces new group names, so the count stays at one.
        model.setGroup(3, "  ");
        QCOMPARE(model.drafts().at(3).group, QStringLiteral("Casa"));
        QCOMPARE(groups.count(), 1);

        // The rows below move up after each removal, so taking row 0 four times empties the card.
        for (int i = 0; i < 4; ++i)
            model.remove(0);
        QCOMPARE(model.count(), 0);
        QVERIFY(model.editedDrafts().isEmpty());
        model.remove(0); // nothing left to remove
    }

    void cardTakesItsDraftsOnce()
    {
        DraftReviewModel model;
        const QVariantList first =
            drafts::toVariant({draft("Consulta", stamp(kToday, 10), stamp(kToday, 11))});
        model.setInitialDrafts(first);
        // The second list is ignored because the card already has its drafts, so being handed
        // drafts again does not overwrite what was edited.
        model.setInitialDrafts(drafts::toVariant({draft("Outra")}));
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.drafts().first().title, QStringLiteral("Consulta"));
        // The copy goes back in the form it came in.
        QCOMPARE(model.editedDrafts(), first);
    }

    // One step is half an hour. Going back from midnight wraps round to 23:30, and a text that is
    // not a time comes back unchanged.
    void stepTime()
    {
        QCOMPARE(DraftReviewModel::stepTime("09:00", 1), QStringLiteral("09:30"));
        QCOMPARE(DraftReviewModel::stepTime("00:00", -1), QStringLiteral("23:30"));
        QCOMPARE(DraftReviewModel::stepTime("9h", 1), QStringLiteral("9h"));
    }

    // Only today and yesterday have words. A day after today, possible when clocks differ, gets a
    // plain date like an older one.
    void historyHeadings_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("heading");
        QTest::newRow("today") << kToday << "HOJE";
        QTest::newRow("yesterday") << kToday.addDays(-1) << "ONTEM";
        QTest::newRow("january") << QDate(2026, 1, 5) << "05 DE JAN";
        QTest::newRow("may has no full stop") << QDate(2026, 5, 21) << "21 DE MAI";
        QTest::newRow("a later day") << kToday.addDays(3) << "19 DE DEZ";
    }
    void historyHeadings()
    {
        QFETCH(QDate, day);
        QFETCH(QString, heading);
        QCOMPARE(conversations::historyHeading(day, kToday), heading);
    }

    void historyGroupsRowsUnderHeadings()
    {
        // Noon keeps each conversation well inside its day.
        const QTime noon(12, 0);
        const auto local = [&](const QDate &d) {
            return QDateTime(d, noon, QTimeZone::systemTimeZone());
        };
        // The rows go in newest first. The "c" marks the conversation that is open now, and the
        // day after it is what the headings are measured from.
        const QList<HistoryRow> rows = ConversationHistoryModel::rows(
            {conversation("a", local(kToday), "Semana"), conversation("b", local(kToday)),
             conversation("c", local(kToday.addDays(-1))),
             conversation("d", local(QDate(2026, 11, 2))),
             conversation("e", local(QDate(2026, 11, 2)))},
            "c", kToday);
        QStringList headings;
        for (const HistoryRow &row : rows)
            headings << row.heading;
        // A heading stands only on the first row of its day. The second row of today and of 2
        // November carries an empty one.
        QCOMPARE(headings, (QStringList{"HOJE", "", "ONTEM", "02 DE NOV", ""}));
        // Row 1 is "b", made without a title.
        QCOMPARE(HistoryRowTraits::value(rows.at(1), ConversationHistoryModel::TitleRole),
                 QVariant("Sem título"));
        QCOMPARE(HistoryRowTraits::value(rows.at(0), ConversationHistoryModel::TitleRole),
                 QVariant("Semana"));
        QVERIFY(rows.at(2).active);
        QVERIFY(!rows.at(0).active);
    }

    // Longer titles are cut to 60 characters, with nothing added beyond that length; shorter ones
    // are left alone.
    void provisionalTitleKeepsSixtyCharacters()
    {
        QCOMPARE(conversations::provisionalTitle(QString(70, 'a')).size(), 60);
        QCOMPARE(conversations::provisionalTitle("curto"), QStringLiteral("curto"));
    }

    void barPlacement()
    {
        CalendarItem item;
        item.id = "x";
        item.start = QDateTime(kToday, QTime(9, 0));
        item.end = item.start.addSecs(1800);
        using Mode = CalendarPageController::ViewMode;
        // A list of one day leaves room for the wide bar as long as that day has no item. The item
        // on the 16th makes the bar compact there but not on the 17th. Three days, or the grid,
        // make it compact even when empty.
        QVERIFY(!placement::barIsCompact(Mode::List, 1, kToday, {}));
        QVERIFY(placement::barIsCompact(Mode::List, 1, kToday, {item}));
        QVERIFY(!placement::barIsCompact(Mode::List, 1, kToday.addDays(1), {item}));
        QVERIFY(placement::barIsCompact(Mode::List, 3, kToday.addDays(1), {}));
        QVERIFY(placement::barIsCompact(Mode::Grid, 1, kToday.addDays(1), {}));

        // Compact: 24 px from the right, at most 320 wide, half the room
        // beside 112 px.
        QCOMPARE(placement::bar(1200, true).width, 320.0);
        QCOMPARE(placement::bar(1200, true).right, 24.0);
        // (500 - 112) / 2 = 194, below the limit of 320.
        QCOMPARE(placement::bar(500, true).width, 194.0);
        // Wide: centred, at most 620 wide.
        QCOMPARE(placement::bar(1200, false).width, 620.0);
        // Centred: (1200 - 620) / 2 = 290 on each side.
        QCOMPARE(placement::bar(1200, false).right, 290.0);
        // 600 - 112 = 488, below the limit of 620, which leaves 56 on each side.
        QCOMPARE(placement::bar(600, false).width, 488.0);
        QCOMPARE(placement::bar(600, false).right, 56.0);
        // The sheet: compact at the right, else centred beside the task list.
        QCOMPARE(placement::sheet(1440, true).width, 440.0);
        QCOMPARE(placement::sheet(1440, false).width, 680.0);
        // Centred in the whole window the margin would be (1440 - 680) / 2 = 380. The task list at
        // the left moves the sheet 192 px to the right.
        QCOMPARE(placement::sheet(1440, false).right, 188.0);
        QCOMPARE(placement::sheetHeight(900), 560.0);
        QCOMPARE(placement::sheetHeight(600), 492.0);
    }

    void levels()
    {
        orvalo::platform::Microphone::Bins bins{};
        // Silence gives one zero per band, not an empty list.
        QCOMPARE(voice::sampleLevels(bins, 4), (QList<double>{0, 0, 0, 0}));
        // 84 bins in 4 bands of 21: loud lows, quiet highs, nothing beyond.
        for (int i = 0; i < 21; ++i)
            bins[i] = 255;
        for (int i = 21; i < 42; ++i)
            bins[i] = 60;
        // Loud on purpose: these bins lie past the 84 that are read, so they must not show in any
        // band.
        for (int i = 84; i < 128; ++i)
            bins[i] = 255;
        const QList<double> levels = voice::sampleLevels(bins, 4);
        // A full bin would give 255 / 255 * 1.7 = 1.7.
        QCOMPARE(levels.at(0), 1.0); // capped
        // 60 / 255 * 1.7 is about 0.4, compared with tolerance because it is a floating-point
        // result.
        QVERIFY(qFuzzyCompare(levels.at(1), 60 / 255.0 * 1.7));
        // Bands 2 and 3 cover bins 42 to 83, which were never filled.
        QCOMPARE(levels.at(2), 0.0);
        QCOMPARE(levels.at(3), 0.0);
        // More bands than a tenth of the bins still reads within the data.
        QCOMPARE(voice::sampleLevels(bins, 100).size(), 100);
    }

    void levelHistory()
    {
        LevelHistory history;
        // The history has 14 values from the start, so a view can draw its full row of bars before
        // any sound is heard.
        QCOMPARE(history.values(), QList<qreal>(14, 0.0));
        history.push(0.5);
        history.push(2.0);
        QCOMPARE(history.values().size(), 14);
        // The newest value is last, and 2.0 is held down to 1.0. The 0.5 pushed before it has
        // moved one place forward, to index 12.
        QCOMPARE(history.values().last(), 1.0);
        QCOMPARE(history.values().at(12), 0.5);
        QCOMPARE(LevelHistory::barHeight(1.0), 0.22);
        QCOMPARE(LevelHistory::barHeight(0.0), 1.0);
        history.reset();
        QCOMPARE(history.values(), QList<qreal>(14, 0.0));
    }

    // The "Voz" section offers, beside what is installed, the next faster
    // model and a more accurate one: the measured default when it is, else
    // the next; with nothing of the list, the default and the next faster.
    void voiceModelOffers_data()
    {
        // The models are ordered from the fastest, "tiny", to the most accurate, "small". An empty
        // id means that none is installed.
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QStringList>("offers");
        QTest::newRow("nothing") << ""
                                 << "small" << QStringList{"small", "base"};
        // An id outside the list has no place in the order, so the offers are the same as with
        // nothing installed.
        QTest::newRow("a file of the user's") << "file"
                                              << "small" << QStringList{"small", "base"};
        // Nothing is faster than "tiny", and the more accurate offer jumps over "base" to the
        // default.
        QTest::newRow("the fastest") << "tiny"
                                     << "small" << QStringList{"small"};
        QTest::newRow("between") << "base"
                                 << "small" << QStringList{"tiny", "small"};
        QTest::newRow("the default") << "small"
                                     << "small" << QStringList{"base"};
        // The default is the faster neighbour here, and nothing is more accurate than "small", so
        // one offer remains.
        QTest::newRow("a faster default") << "small"
                                          << "base" << QStringList{"base"};
        // With "tiny" as the default there is nothing faster to put beside it.
        QTest::newRow("the fastest as default") << ""
                                                << "tiny" << QStringList{"tiny"};
    }
    void voiceModelOffers()
    {
        QFETCH(QString, installed);
        QFETCH(QString, defaultId);
        QFETCH(QStringList, offers);
        QCOMPARE(voice::offeredModels({"tiny", "base", "small"}, installed, defaultId), offers);
    }

    // What the section says about the installed model, its offers, and the
    // sizes as the user reads them.
    void voiceChoiceTexts()
    {
        // Sizes are decimal, with 1 MB as 1000000 bytes, and rounded: 43.5 gives "44 MB".
        // Gigabytes keep one decimal, with the comma of Portuguese.
        QCOMPARE(voice::sizeText(968017587), "968 MB");
        QCOMPARE(voice::sizeText(43537450), "44 MB");
        QCOMPARE(voice::sizeText(1520000000), "1,5 GB");
        QCOMPARE(orvalo::speech::defaultVoiceModel(), "small");

        QTemporaryDir data;
        // The directory is empty, so this store finds no model.
        VoiceModelStore store(data.path());
        VoiceChoice choice;
        choice.setModels(&store);
        QCOMPARE(choice.installedText(), "Nenhum modelo de voz instalado.");
        QCOMPARE(choice.offers(), QStringList({"small", "base"}));
        QCOMPARE(choice.offerTitle("small"), "Recomendado: Preciso");
        QCOMPARE(choice.offerTitle("base"), "Mais rápido: Intermediário");
        // The download and the space taken on disk are separate figures, and both are shown.
        QCOMPARE(choice.offerDetail("small"), "Baixa 968 MB e ocupa 264 MB no disco.");
        QVERIFY(!choice.busy());

        // A model as the store leaves it: the file and its record.
        QSignalSpy changed(&choice, &VoiceChoice::changed);
        QDir().mkpath(data.filePath("voice"));
        QFile model(orvalo::speech::installedModelPath(data.path()));
        QVERIFY(model.open(QIODevice::WriteOnly));
        // Filler of the right length. 4200000 bytes is the "4 MB" expected below.
        model.write(QByteArray(4200000, '\0'));
        // Closed so that the bytes are on disk before a store looks for them. The same goes for
        // the record.
        model.close();
        QFile record(orvalo::speech::installedModelRecordPath(data.path()));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(QJsonDocument(QJsonObject{{"model", "base"}, {"bytes", 4200000}}).toJson());
        record.close();
        // The files were written without the first store taking part, so a new one is made after
        // them to pick them up.
        VoiceModelStore installed(data.path());
        choice.setModels(&installed);
        // Changing the store must announce itself, as the texts and the offers depend on it.
        QVERIFY(changed.size() > 0);
        QCOMPARE(choice.installedText(), "Instalado: o modelo Intermediário (4 MB).");
        QCOMPARE(choice.offers(), QStringList({"tiny", "small"}));
        QCOMPARE(choice.offerTitle("tiny"), "Mais rápido: Leve");
        // The same model was "Recomendado" while nothing was installed. Beside an installed one it
        // is described by comparison.
        QCOMPARE(choice.offerTitle("small"), "Mais preciso: Preciso");

        // Removal is seen at once.
        installed.remove();
        // The model is removed through the store, and the choice follows without a new call to
        // setModels.
        QCOMPARE(choice.installedText(), "Nenhum modelo de voz instalado.");
    }
};

// Unlike a guiless main, this starts the full application object for the interface modules under
// test.
QTEST_MAIN(TestAssistantLogic)
#include "tst_assistantlogic.moc"
