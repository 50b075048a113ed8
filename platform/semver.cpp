/*
 * Reads semantic versions from text and ranks them. parse() lets one pattern decide the shape and
 * then refuses numbers that do not fit 64 bits; compareVersions() relies on that when it converts
 * numeric pre-release identifiers again without checking. Build metadata is kept by parse() but
 * plays no part in the order.
 */
#include "semver.h"

#include <QRegularExpression>

namespace orvalo::platform {
namespace {

// isDigit() also accepts digits of other scripts, hence the ASCII limit. An empty identifier is
// not numeric.
bool isNumeric(QStringView identifier)
{
    for (QChar c : identifier)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    return !identifier.isEmpty();
}

// Numbers that do not fit 64 bits are no versions anyone publishes; refusing
// them keeps the comparison exact.
std::optional<quint64> number(QStringView text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Two numeric identifiers compare by value, so "9" comes before "10", which text order would
// reverse. toULongLong() answers 0 for a number too large, so both sides must come from parse().
int compareIdentifiers(const QString &a, const QString &b)
{
    const bool numericA = isNumeric(a);
    const bool numericB = isNumeric(b);
    if (numericA && numericB) {
        const quint64 x = a.toULongLong();
        const quint64 y = b.toULongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Numeric identifiers always rank below alphanumeric ones.
    if (numericA != numericB)
        return numericA ? -1 : 1;
    // ASCII order, which the allowed characters make a plain code-unit order.
    return a.compare(b, Qt::CaseSensitive) < 0 ? -1 : a == b ? 0 : 1;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(QStringView text)
{
    // Group 4 is the pre-release without its hyphen, group 5 the build without its plus.
    // "1.4.0-rc.2+abc" gives 1, 4, 0, the list "rc", "2" and the build "abc". A leading zero is
    // refused in a purely numeric identifier ("01") but allowed once a letter or hyphen follows
    // ("0a").
    static const QRegularExpression pattern(
        QStringLiteral("^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)"
                       "(?:-((?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*)"
                       "(?:\\.(?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*))*))?"
                       "(?:\\+([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?$"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    SemanticVersion version;
    const auto major = number(match.capturedView(1));
    const auto minor = number(match.capturedView(2));
    const auto patch = number(match.capturedView(3));
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    if (match.hasCaptured(4)) {
        version.preRelease = match.captured(4).split(u'.');
        for (const QString &identifier : version.preRelease)
            if (isNumeric(identifier) && !number(identifier))
                return std::nullopt;
    }
    if (match.hasCaptured(5))
        version.build = match.captured(5);
    return version;
}

int compareVersions(const SemanticVersion &a, const SemanticVersion &b)
{
    for (const auto &[x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
        if (x != y)
            return x < y ? -1 : 1;
    // A release ranks above every pre-release of it.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return a.preRelease.isEmpty() == b.preRelease.isEmpty() ? 0
               : a.preRelease.isEmpty()                         ? 1
                                                                : -1;
    // The first differing identifier decides: for "rc.2" and "rc.10" the "rc" parts tie and 2 < 10
    // answers -1. When the shared part ties, the shorter list ranks lower, so "beta" comes before
    // "beta.1".
    const qsizetype common = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < common; ++i)
        if (const int order = compareIdentifiers(a.preRelease[i], b.preRelease[i]); order != 0)
            return order;
    return a.preRelease.size() < b.preRelease.size() ? -1
                                                     : a.preRelease.size() > b.preRelease.size();
}

} // namespace orvalo::platform
