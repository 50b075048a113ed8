#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace orvalo::ui {

// One colour of the category palette, in every form a category is drawn in.
struct PaletteEntry
{
    Q_GADGET
    QML_VALUE_TYPE(paletteEntry)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor solid MEMBER solid CONSTANT)
    Q_PROPERTY(QColor light MEMBER light CONSTANT)
    Q_PROPERTY(QColor fill READ fill CONSTANT)
    Q_PROPERTY(QColor soft READ soft CONSTANT)
public:
    // What categories store ("purple"), and what people read ("Roxo").
    QString name;
    QString label;
    QColor solid; // dots, swatches, accents and borders
    QColor light; // text on a tinted background

    // The solid colour at 60 % and at 25 %.
    QColor fill() const;
    QColor soft() const;

    friend bool operator==(const PaletteEntry &a, const PaletteEntry &b)
    {
        return a.name == b.name;
    }
};

// The ten category colours, in their fixed order, and the rule that gives
// every category its colour.
namespace palette {

const std::array<PaletteEntry, 10> &entries();
std::optional<PaletteEntry> named(const QString &name);
// The position a text falls on: the sum of its UTF-16 code units modulo 10.
int derivedIndex(const QString &text);
// The palette name derived from a text (a new category's name).
QString nameFor(const QString &text);
// A category's colour: its stored palette name when it is one, otherwise
// derived from its identity, or from its name when it has none yet.
PaletteEntry colorOf(const QString &id, const QString &name, const std::optional<QString> &stored);

} // namespace palette

// The palette for the views.
class CategoryPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(QList<orvalo::ui::PaletteEntry> entries READ entries CONSTANT)
public:
    using QObject::QObject;

    QList<PaletteEntry> entries() const;
    // An empty stored colour counts as none.
    Q_INVOKABLE orvalo::ui::PaletteEntry colorOf(const QString &id, const QString &name,
                                                 const QString &stored) const;
    Q_INVOKABLE QString nameFor(const QString &text) const { return palette::nameFor(text); }
};

} // namespace orvalo::ui
