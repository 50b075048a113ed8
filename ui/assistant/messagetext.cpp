/*
 * Turns a message with asterisk emphasis into rich text, and names the actions shown with it. The
 * text is first split into plain, strong and italic runs, and each run is escaped on its own
 * before its markup is put around it, so the only tags in the result are those added here.
 */
#include "messagetext.h"

#include <QHash>

namespace orvalo::ui::messagetext {
namespace {

// The end of a run of non-asterisks starting at `from`, closed by `marks`
// asterisks; -1 when the run is empty or not closed so.
qsizetype closingAt(const QString &text, qsizetype from, int marks)
{
    // The scan stops at the first asterisk or the end of the text. In "**a**", from 2 with two
    // marks, it stops at 3 and both marks fit; "**a*" is one short and gives -1.
    qsizetype at = from;
    while (at < text.size() && text.at(at) != u'*')
        ++at;
    if (at == from || at + marks > text.size())
        return -1;
    for (int i = 0; i < marks; ++i)
        if (text.at(at + i) != u'*')
            return -1;
    return at;
}

void appendPlain(QList<Run> &runs, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().emphasis == Emphasis::None)
        runs.last().text += text;
    else
        runs.append({text.toString(), Emphasis::None});
}

QString escaped(const QString &text)
{
    // Escaping comes first, or the tags and entities added below would be escaped too. CRLF is
    // folded before the line breaks are made, so no carriage return is left behind.
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\n', QStringLiteral("<br>"));
    // Runs of blanks would collapse in rich text.
    out.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    return out;
}

} // namespace

// plainFrom marks the start of text not yet emitted, which is flushed only when an emphasised run
// is found or the text ends. In "**a*" the double form fails and so does the single at 0, then the
// single at 1 matches: a plain "*" and an italic "a".
QList<Run> parseEmphasis(const QString &text)
{
    QList<Run> runs;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at) != u'*') {
            ++at;
            continue;
        }
        if (at + 1 < text.size() && text.at(at + 1) == u'*') {
            if (const qsizetype end = closingAt(text, at + 2, 2); end >= 0) {
                appendPlain(runs, QStringView(text).mid(plainFrom, at - plainFrom));
                runs.append({text.mid(at + 2, end - at - 2), Emphasis::Strong});
                at = plainFrom = end + 2;
                continue;
            }
        }
        if (const qsizetype end = closingAt(text, at + 1, 1); end >= 0) {
            appendPlain(runs, QStringView(text).mid(plainFrom, at - plainFrom));
            runs.append({text.mid(at + 1, end - at - 1), Emphasis::Italic});
            at = plainFrom = end + 1;
            continue;
        }
        ++at;
    }
    appendPlain(runs, QStringView(text).mid(plainFrom));
    return runs;
}

QString styledText(const QString &text, const QString &strongColor)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const Run &run : parseEmphasis(text)) {
        switch (run.emphasis) {
        case Emphasis::None:
            out += escaped(run.text);
            break;
        case Emphasis::Strong:
            // Both arguments go in with one arg call, so a "%1" in the message is not taken for a
            // placeholder.
            out += QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span>")
                       .arg(strongColor, escaped(run.text));
            break;
        case Emphasis::Italic:
            out += QStringLiteral("<i>") + escaped(run.text) + QStringLiteral("</i>");
            break;
        }
    }
    return out;
}

QString actionLabel(const QString &kind)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("task_created"), QStringLiteral("Criou")},
        {QStringLiteral("task_updated"), QStringLiteral("Alterou")},
        {QStringLiteral("task_deleted"), QStringLiteral("Apagou")},
        {QStringLiteral("schedule_created"), QStringLiteral("Agendou")},
        {QStringLiteral("schedule_updated"), QStringLiteral("Reagendou")},
        {QStringLiteral("schedule_deleted"), QStringLiteral("Removeu agendamento")},
    };
    // An unknown kind is shown as it came.
    return labels.value(kind, kind);
}

QString actionLine(const QString &kind, const QString &title)
{
    const QString label = actionLabel(kind);
    return title.isEmpty() ? label : label + QStringLiteral(": ") + title;
}

} // namespace orvalo::ui::messagetext
