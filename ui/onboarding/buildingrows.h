#pragma once

#include "ui/api/planningrecords.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace orvalo::ui::building {

// One task of the day the building step shows.
struct Row
{
    QString taskId;
    QString title;
    QString group;
    std::optional<QDateTime> start; // local
    int minutes = 30;
    QDateTime createdAt;
    QColor color;
};

// The open tasks of the store, earliest start first, then the unscheduled
// ones by creation.
QList<Row> rowsOf(const QList<Task> &tasks, const QList<Category> &categories);

struct Group
{
    QString heading;
    QList<Row> rows;
};

// Rows by the day of their start, in the order of each group's first row;
// the unscheduled ones under "sem data definida".
QList<Group> grouped(const QList<Row> &rows, const QDate &today);
// "Hoje · sexta-feira, 5 de janeiro", "Sábado, 6 de janeiro".
QString dayHeading(const QDate &day, const QDate &today);
// "09:30 · Trabalho · 45min", or without the time when unscheduled.
QString details(const Row &row);
// "encaixando 3 tarefas no seu dia", "preparando seu dia".
QString loaderText(int count);

// Where the calendar opens after the first day is built.
struct HandOver
{
    QDate focus;
    int days = 1;
};
HandOver handOver(const QList<Row> &rows, const QDate &today);

} // namespace orvalo::ui::building
