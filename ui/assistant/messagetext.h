#pragma once

#include <QList>
#include <QString>

namespace orvalo::ui::messagetext {

enum class Emphasis { None, Strong, Italic };

struct Run
{
    QString text;
    Emphasis emphasis = Emphasis::None;

    friend bool operator==(const Run &, const Run &) = default;
};

// Mavi writes two kinds of emphasis and nothing else: "**run**" and
// "*run*", a run being one or more characters none of which is an asterisk.
// Found left to right, the double form tried first; unmatched asterisks stay.
QList<Run> parseEmphasis(const QString &text);

// The message as rich text a Text item can show: every character of the
// message escaped, line breaks kept, and only the two emphasis forms turned
// into markup. Whatever markup the message holds is shown as typed.
QString styledText(const QString &text, const QString &strongColor);

// The line shown under an assistant message for one of its actions.
QString actionLabel(const QString &kind);
QString actionLine(const QString &kind, const QString &title);

} // namespace orvalo::ui::messagetext
