#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

// The calendar page's header in words, Brazilian Portuguese.
namespace orvalo::ui::pageformat {

// "segunda-feira, 4 de janeiro"; "3 – 9 de janeiro"; "28 de dez. – 3 de jan.".
QString title(const QList<QDate> &days);
// The same in short, for a narrow header ("seg., 4 de jan.", "3 – 9 jan.").
QString shortTitle(const QList<QDate> &days);
// "1 dia", "3 dias".
QString countLabel(int days);
// The arrows' tooltips for a step of `days`.
QString previousTooltip(int days);
QString nextTooltip(int days);
// The day-count menu: {days, label, current} for each count offered.
QVariantList countChoices(const QList<int> &counts, int current);

} // namespace orvalo::ui::pageformat
