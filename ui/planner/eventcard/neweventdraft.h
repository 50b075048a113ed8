#pragma once

#include "ui/planner/items/calendarview.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

class CalendarDataProvider;

// The "Novo evento" form's entry and range, kept between openings: the
// title typed stays when the form is closed without creating.
class NewEventDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's edits and its window's categories; QML sets it once.
    Q_PROPERTY(orvalo::ui::CalendarView *view READ view WRITE setView NOTIFY viewChanged REQUIRED)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool asTask READ asTask WRITE setAsTask NOTIFY asTaskChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(QDateTime start READ start NOTIFY startChanged)
    Q_PROPERTY(QDateTime end READ end NOTIFY endChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY startTextChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY endTextChanged)
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY pointerChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoryIdChanged)
public:
    explicit NewEventDraft(QObject *parent = nullptr);
    explicit NewEventDraft(CalendarView &view, QObject *parent = nullptr);

    CalendarView *view() const { return m_view; }
    void setView(CalendarView *view);
    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString category() const { return m_category; }
    void setCategory(const QString &name);
    bool asTask() const { return m_asTask; }
    void setAsTask(bool on);
    // A title, a range that ends after it starts, and no creation still
    // under way.
    bool canCreate() const;
    bool creating() const { return m_creating; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QString startText() const;
    QString endText() const;
    QPointF pointer() const { return m_pointer; }
    QString categoryId() const;

    // A released selection opens the form with the default category and
    // "Fixar como tarefa" on; the title typed before stays.
    Q_INVOKABLE void openAt(const QDateTime &start, const QDateTime &end, qreal x, qreal y);
    Q_INVOKABLE void close();
    // A typed time replaces the range's start or end on the same day; an
    // unreadable one is ignored.
    Q_INVOKABLE void applyStart(const QString &text);
    Q_INVOKABLE void applyEnd(const QString &text);
    // Closes the form at once, resets the entry, then creates;
    // `creating` holds until the service has answered.
    Q_INVOKABLE bool create();
    // Where the form goes for the pointer it opened at (`pointer`).
    Q_INVOKABLE QPointF place(const QPointF &pointer, qreal windowWidth, qreal windowHeight) const;

signals:
    void viewChanged();
    void openChanged();
    void titleChanged();
    void categoryChanged();
    void categoryIdChanged();
    void asTaskChanged();
    void startChanged();
    void startTextChanged();
    void endChanged();
    void endTextChanged();
    void pointerChanged();
    void canCreateChanged();
    void creatingChanged();

private:
    QString defaultCategory() const;
    void setStart(const QDateTime &start);
    void setEnd(const QDateTime &end);
    void followCategories();
    CalendarDataProvider &store() const;

    QPointer<CalendarView> m_view;
    bool m_open = false;
    QString m_title;
    QString m_category;
    bool m_asTask = true;
    bool m_creating = false;
    QDateTime m_start;
    QDateTime m_end;
    QPointF m_pointer;
};

} // namespace orvalo::ui
