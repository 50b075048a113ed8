// A JSON body through every reader of the rules, as the routes read it: whatever
// the bytes, the only failure is the 400 that lists the body's problems. Where
// the body is read, its texts are the ones it holds (the service refuses what
// Qt's reader would change), each text written out again by the JSON writer
// reads back the same, and a time it accepts reads back from its own ISO form.
#include "fuzzcheck.h"
#include "service/assistant/drafts.h"
#include "service/assistant/mavi.h"
#include "service/auth/accounts.h"
#include "service/http/routes.h"
#include "service/planning/batch.h"
#include "service/planning/categories.h"
#include "service/planning/onboarding.h"
#include "service/planning/planday.h"
#include "service/planning/routines.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <exception>

using orvalo::fuzz::shown;
using namespace orvalo::service;

namespace {

QString kindName(DomainError::Kind kind)
{
    return QString::number(int(kind));
}

// Runs one reader the way its route does.
template <typename Read, typename... Args>
void expectOnlyInvalid(const char *reader, const Request &request, Read read, Args &&...args)
{
    // What the reader returns is dropped: a body it accepts passes here, and checkTexts looks at
    // the texts separately.
    try {
        readBody(request, read, std::forward<Args>(args)...);
    } catch (const DomainError &error) {
        // FUZZ_CHECK aborts when its condition is false, so an error of any other kind ends the
        // run with the reader's name and the body in the report.
        FUZZ_CHECK(error.kind() == DomainError::Kind::Invalid,
                   QStringLiteral("%1 failed with kind %2 on %3")
                       .arg(QLatin1String(reader), kindName(error.kind()), shown(request.body)));
        // The message may be one text or a list of them, but an empty one of either sort, or a
        // value of another type, breaks the property.
        const QJsonValue message = error.message();
        FUZZ_CHECK((message.isString() && !message.toString().isEmpty()) ||
                       (message.isArray() && !message.toArray().isEmpty()),
                   QStringLiteral("%1 failed without a message").arg(QLatin1String(reader)));
    } catch (const std::exception &error) {
        // Reached only by exceptions that are not a DomainError, since that handler comes first.
        // The condition is a plain false because any such exception is a broken property.
        FUZZ_CHECK(false, QStringLiteral("%1 threw %2 on %3")
                              .arg(QLatin1String(reader), QLatin1String(error.what()),
                                   shown(request.body)));
    } catch (...) {
        FUZZ_CHECK(
            false,
            QStringLiteral("%1 threw on %2").arg(QLatin1String(reader), shown(request.body)));
    }
}

// Gives the same body to each reader in turn, whatever the earlier ones made of it. Readers with a
// flag run with both values. That makes 15 reads here and 8 for each of the three zones below, 39
// for one input, so a slow reader costs the fuzzer many times over.
void readEveryWay(const Request &request)
{
    using namespace planning;
    expectOnlyInvalid("readRegistration", request, accounts::readRegistration);
    expectOnlyInvalid("readProfileChange", request, accounts::readProfileChange);
    expectOnlyInvalid("readTask (new)", request, readTask, true);
    expectOnlyInvalid("readTask (change)", request, readTask, false);
    expectOnlyInvalid("readTaskStatus", request, readTaskStatus);
    expectOnlyInvalid("readTaskUpdates", request, readTaskUpdates);
    expectOnlyInvalid("readBatchIds", request, readBatchIds);
    expectOnlyInvalid("readCategory (new)", request, readCategory, true);
    expectOnlyInvalid("readCategory (change)", request, readCategory, false);
    expectOnlyInvalid("readRoutine (new)", request, readRoutine, true);
    expectOnlyInvalid("readRoutine (change)", request, readRoutine, false);
    expectOnlyInvalid("readMapping", request, readMapping);
    expectOnlyInvalid("readOnboarding", request, readOnboarding);
    expectOnlyInvalid("readUserMessage", request, assistant::readUserMessage);
    expectOnlyInvalid("readPrompt", request, assistant::readPrompt);
    // Times without an offset are the caller's local times: zones with and without
    // summer time, one of them on half hours.
    static const QList<QTimeZone> zones = {QTimeZone::utc(), QTimeZone("America/Sao_Paulo"),
                                           QTimeZone("Australia/Lord_Howe")};
    for (const QTimeZone &zone : zones) {
        expectOnlyInvalid("readNewTasks", request, readNewTasks, zone, false);
        expectOnlyInvalid("readNewTasks (with slots)", request, readNewTasks, zone, true);
        expectOnlyInvalid("readNewSchedule", request, readNewSchedule, zone);
        expectOnlyInvalid("readScheduleChange", request, readScheduleChange, zone);
        expectOnlyInvalid("readNewSchedules", request, readNewSchedules, zone);
        expectOnlyInvalid("readScheduleUpdates", request, readScheduleUpdates, zone);
        expectOnlyInvalid("readPlanDay", request, readPlanDay, zone);
        expectOnlyInvalid("readDrafts", request, assistant::readDrafts, zone);
    }
}

// Needs at least four bytes in `text`, which the caller checks first. "00e9" gives 233; -1 means
// the four are not a hexadecimal number.
int hex4(QByteArrayView text)
{
    bool ok = false;
    const int value = text.first(4).toByteArray().toInt(&ok, 16);
    return ok ? value : -1;
}

// Every string of `json` (keys too) decoded by the JSON grammar alone; Qt accepted
// the text, so it is well formed.
QSet<QString> literals(QByteArrayView json)
{
    // Every byte as it is: a U+FEFF at the start of a text is a character here.
    auto decoded = [](const QByteArray &utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder(utf8));
    };
    QSet<QString> found;
    for (qsizetype i = 0; i < json.size(); ++i) {
        // Outside a string only a quote matters. The inner loop stops on the closing quote and the
        // outer step moves past it, so that quote is not taken for the start of another string.
        if (json.at(i) != '"')
            continue;
        QString text;
        QByteArray run;
        for (++i; i < json.size() && json.at(i) != '"'; ++i) {
            if (json.at(i) != '\\') {
                run += json.at(i);
                continue;
            }
            // The bytes before the escape must go in first, or the text would come out in the
            // wrong order.
            text += decoded(run);
            run.clear();
            if (++i >= json.size())
                break;
            switch (json.at(i)) {
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u':
                if (i + 4 < json.size() && hex4(json.sliced(i + 1)) >= 0)
                    text += QChar(char16_t(hex4(json.sliced(i + 1))));
                // Stops on the last digit; the loop's own step goes to the byte after it.
                i += 4;
                break;
            default:
                // The quote, the backslash and the slash stand for themselves after a backslash.
                text += QLatin1Char(json.at(i));
            }
        }
        // Adds what followed the last escape, or the whole text when there was none.
        found.insert(text + decoded(run));
    }
    return found;
}

// Goes down through arrays and objects and appends keys as well as values, because `literals`
// gathers both. Numbers, booleans and nulls hold no text and add nothing.
void collect(const QJsonValue &value, QStringList *texts)
{
    if (value.isString()) {
        texts->append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collect(item, texts);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            texts->append(it.key());
            collect(it.value(), texts);
        }
    }
}

QString writtenBack(const QByteArray &json)
{
    // The brackets make the lone string a document, since fromJson takes an array or an object at
    // the top. Text that does not parse comes back as an empty string.
    return QJsonDocument::fromJson("[" + json + "]").array().at(0).toString();
}

void checkTexts(const Request &request, const QJsonObject &object)
{
    QStringList texts;
    collect(object, &texts);
    const QSet<QString> sent = literals(request.body);
    for (const QString &text : std::as_const(texts)) {
        // Checked in one direction only: each text of the object must be in the body. The reverse
        // need not hold, since a repeated key can leave values in the body that the object no
        // longer has.
        FUZZ_CHECK(sent.contains(text),
                   QStringLiteral("the body %1 was read with the text %2, which it does not hold")
                       .arg(shown(request.body), shown(text.toUtf8())));

        JsonWriter writer;
        writer.string(text);
        const QByteArray json = writer.take();
        FUZZ_CHECK(writtenBack(json) == text,
                   QStringLiteral("%1 written as %2").arg(shown(text.toUtf8()), shown(json)));
        // The same text goes in once as UTF-16 and once as UTF-8, and both must give the same
        // bytes, not just the same meaning.
        JsonWriter utf8Writer;
        utf8Writer.utf8(text.toUtf8());
        const QByteArray fromUtf8 = utf8Writer.take();
        FUZZ_CHECK(fromUtf8 == json, QStringLiteral("%1 written from UTF-8 as %2, else %3")
                                         .arg(shown(text.toUtf8()), shown(fromUtf8), shown(json)));

        // Each text is tried as a time, keys included. One that does not parse, or whose instant
        // formatIsoUtc turns down, skips the check below.
        const auto instant = wire::parseTimestamp(text, QTimeZone("America/Sao_Paulo"));
        char iso[24];
        if (instant && wire::formatIsoUtc(*instant, iso)) {
            // The length is given because the buffer has no room for a closing zero after its 24
            // characters.
            const QString written = QString::fromLatin1(iso, 24);
            // Read back with UTC as the zone, not the one used above, so the written form must
            // carry the instant by itself. A form that no longer parses fails as well.
            FUZZ_CHECK(wire::parseTimestamp(written, QTimeZone::utc()) == instant,
                       QStringLiteral("%1 read as %2, which reads back otherwise")
                           .arg(shown(text.toUtf8()), written));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    Request request;
    // Copies the bytes, so the request does not depend on the caller's buffer. An empty input is
    // run too, as an empty body.
    request.body = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    readEveryWay(request);
    try {
        // Only a DomainError is caught around this call; any other exception leaves the function
        // and counts as a crash.
        checkTexts(request, request.object());
    } catch (const DomainError &) {
        // Refused whole; the readers above saw the same refusal.
    }
    return 0;
}
