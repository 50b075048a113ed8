/*
 * Holds the fixed table of ten colours and finds the one a category is drawn in. colorOf() looks
 * the stored name up with named() and otherwise lets derivedIndex() turn a text into a place in
 * the table. CategoryPalette hands the same rules to QML, with an empty string standing for no
 * stored colour.
 */
#include "palette.h"

namespace orvalo::ui {

QColor PaletteEntry::fill() const
{
    QColor color = solid;
    color.setAlphaF(0.6f);
    return color;
}

QColor PaletteEntry::soft() const
{
    QColor color = solid;
    color.setAlphaF(0.25f);
    return color;
}

namespace palette {

const std::array<PaletteEntry, 10> &entries()
{
    // The order matters: derived colours are found by position, so moving an entry recolours the
    // categories that rely on it.
    static const std::array<PaletteEntry, 10> all{{
        {QStringLiteral("blue"), QStringLiteral("Azul"), QColor(0x3b82f6), QColor(0x93c5fd)},
        {QStringLiteral("green"), QStringLiteral("Verde"), QColor(0x22c55e), QColor(0x86efac)},
        {QStringLiteral("purple"), QStringLiteral("Roxo"), QColor(0xa855f7), QColor(0xd8b4fe)},
        {QStringLiteral("orange"), QStringLiteral("Laranja"), QColor(0xf97316), QColor(0xfdba74)},
        {QStringLiteral("pink"), QStringLiteral("Rosa"), QColor(0xec4899), QColor(0xf9a8d4)},
        {QStringLiteral("indigo"), QStringLiteral("Anil"), QColor(0x6366f1), QColor(0xa5b4fc)},
        {QStringLiteral("teal"), QStringLiteral("Verde-azulado"), QColor(0x14b8a6),
         QColor(0x5eead4)},
        {QStringLiteral("red"), QStringLiteral("Vermelho"), QColor(0xef4444), QColor(0xfca5a5)},
        {QStringLiteral("yellow"), QStringLiteral("Amarelo"), QColor(0xeab308), QColor(0xfde047)},
        {QStringLiteral("cyan"), QStringLiteral("Ciano"), QColor(0x06b6d4), QColor(0x67e8f9)},
    }};
    return all;
}

std::optional<PaletteEntry> named(const QString &name)
{
    for (const PaletteEntry &entry : entries())
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

int derivedIndex(const QString &text)
{
    quint64 sum = 0;
    for (const QChar unit : text)
        sum += unit.unicode();
    // For example "ab" sums to 97 + 98 = 195, which falls on 5, "indigo". The order of the letters
    // plays no part, and an empty text falls on 0, "blue".
    return int(sum % entries().size());
}

QString nameFor(const QString &text)
{
    return entries().at(derivedIndex(text)).name;
}

PaletteEntry colorOf(const QString &id, const QString &name, const std::optional<QString> &stored)
{
    // A stored name that is not in the table, also one that differs only in letter case, falls
    // through to the derived colour.
    if (stored)
        if (const auto entry = named(*stored))
            return *entry;
    // The id goes first, so renaming a category does not change its derived colour.
    return entries().at(derivedIndex(id.isEmpty() ? name : id));
}

} // namespace palette

QList<PaletteEntry> CategoryPalette::entries() const
{
    const auto &all = palette::entries();
    return QList<PaletteEntry>(all.begin(), all.end());
}

PaletteEntry CategoryPalette::colorOf(const QString &id, const QString &name,
                                      const QString &stored) const
{
    return palette::colorOf(id, name,
                            stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
}

} // namespace orvalo::ui
