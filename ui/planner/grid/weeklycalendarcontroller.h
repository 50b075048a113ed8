#pragma once

#include "ui/planner/grid/gridcardmodel.h"
#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/items/calendarview.h"
#include "ui/state/taskdragprovider.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

// The time grid's state and gestures: the cards it draws, the selection of
// a free range, moving and stretching a card, the drop of a task from the
// list, the current-time line. The QML view only draws what this computes
// and hands it the pointer; every change goes to the page's edits.
class WeeklyCalendarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum class CardSize {
        Compact = int(grid::CardSize::Compact),
        Medium = int(grid::CardSize::Medium),
        Tall = int(grid::CardSize::Tall)
    };
    Q_ENUM(CardSize)
    enum class Press { None, Card, Selection };
    Q_ENUM(Press)

private:
    // The page's days and items; QML sets it once, with the grid.
    Q_PROPERTY(orvalo::ui::CalendarView *view READ view WRITE setView NOTIFY viewChanged REQUIRED)
    Q_PROPERTY(qreal gridWidth READ gridWidth WRITE setGridWidth NOTIFY gridWidthChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(orvalo::ui::GridCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY dayCountChanged)
    Q_PROPERTY(QVariantList dayHeaders READ dayHeaders NOTIFY dayHeadersChanged)
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    // The current-time line, the selection, the moving card's tooltip, the
    // drop preview and the hover below are each one thing that moves as a
    // whole: their parts share its signal.
    Q_PROPERTY(bool nowVisible READ nowVisible NOTIFY nowChanged)
    Q_PROPERTY(qreal nowX READ nowX NOTIFY nowChanged)
    Q_PROPERTY(qreal nowY READ nowY NOTIFY nowChanged)
    Q_PROPERTY(QString nowLabel READ nowLabel NOTIFY nowChanged)
    Q_PROPERTY(QVariantList selectionMarks READ selectionMarks NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // Its own signal: every card compares it with its item on each change,
    // which must not happen on every pointer move.
    Q_PROPERTY(QString movingId READ movingId NOTIFY movingIdChanged)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY interactionChanged)
    Q_PROPERTY(qreal tooltipX READ tooltipX NOTIFY interactionChanged)
    Q_PROPERTY(qreal tooltipY READ tooltipY NOTIFY interactionChanged)
    Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY previewChanged)
    Q_PROPERTY(QRectF previewRect READ previewRect NOTIFY previewChanged)
    Q_PROPERTY(QString previewLabel READ previewLabel NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    // The part of the day the view shows, in the grid's coordinates. Only
    // cards near it are made; a view that never says shows every card.
    Q_PROPERTY(qreal viewTop READ viewTop WRITE setViewTop NOTIFY viewTopChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewHeightChanged)
    // The item of the card with the keyboard focus: its card stays made
    // wherever the keyboard moves it.
    Q_PROPERTY(QString focusedId READ focusedId WRITE setFocusedId NOTIFY focusedIdChanged)
    // Whether that focus is on the card's completion circle.
    Q_PROPERTY(
        bool circleFocused READ circleFocused WRITE setCircleFocused NOTIFY circleFocusedChanged)
    // Where the pointer hovers (see hoverAt): the pointer's shape there, and
    // the item whose completion circle it is over, if any.
    Q_PROPERTY(int cursor READ cursor NOTIFY hoverChanged)
    Q_PROPERTY(QString hoveredCircle READ hoveredCircle NOTIFY hoverChanged)
    // Where the hovered circle is, in the grid, and whether its task is done.
    Q_PROPERTY(QRectF hoveredCircleRect READ hoveredCircleRect NOTIFY hoverChanged)
    Q_PROPERTY(bool hoveredCircleCompleted READ hoveredCircleCompleted NOTIFY hoverChanged)

public:
    explicit WeeklyCalendarController(QObject *parent = nullptr);
    explicit WeeklyCalendarController(CalendarView &view, QObject *parent = nullptr);
    ~WeeklyCalendarController() override;

    CalendarView *view() const { return m_view; }
    void setView(CalendarView *view);
    qreal gridWidth() const { return m_gridWidth; }
    void setGridWidth(qreal width);
    bool active() const { return m_active; }
    void setActive(bool active);
    GridCardModel *cards() { return &m_cards; }
    // Every card of the shown days, made or not.
    const QList<grid::Card> &layout() const { return m_layout; }

    qreal viewTop() const { return m_viewTop; }
    void setViewTop(qreal top);
    qreal viewHeight() const { return m_viewHeight; }
    void setViewHeight(qreal height);
    QString focusedId() const { return m_focusedId; }
    void setFocusedId(const QString &itemId);
    bool circleFocused() const { return m_circleFocused; }
    void setCircleFocused(bool focused);

    const QList<QDate> &days() const { return m_days; }
    int dayCount() const { return int(m_days.size()); }
    QVariantList dayHeaders() const;
    qreal columnWidth() const;
    QStringList hourLabels() const;

    bool nowVisible() const { return m_nowColumn >= 0; }
    qreal nowX() const;
    qreal nowY() const { return m_nowY; }
    QString nowLabel() const { return m_nowLabel; }

    QVariantList selectionMarks() const;
    bool hasSelection() const { return m_selection.has_value(); }
    // The range the selection stands for (the last one released, or the one
    // being drawn).
    std::optional<std::pair<QDateTime, QDateTime>> selectedRange() const;

    QString movingId() const;
    QString tooltipText() const { return m_tooltip; }
    qreal tooltipX() const { return m_tooltipPoint.x(); }
    qreal tooltipY() const { return m_tooltipPoint.y(); }

    bool previewVisible() const { return m_preview.has_value(); }
    QRectF previewRect() const;
    QString previewLabel() const;
    QString previewTitle() const { return m_preview ? m_preview->title : QString(); }

    // The clock; tests set their own, and the running grid reads the time
    // of day every 15 s.
    void setNow(const QDateTime &now);
    // Reads the clock and redraws the line only when it moved.
    void tick();

    // The pointer, in the grid's own coordinates (the time column included,
    // from midnight's line).
    Q_INVOKABLE orvalo::ui::WeeklyCalendarController::Press press(qreal x, qreal y);
    // Presses of the next `ms` are no gesture: the click that brings the
    // window forward (anywhere), the tail of a double-click that closed a
    // panel over the grid (where the pointer is now). They neither select nor
    // open anything.
    Q_INVOKABLE void holdPresses(int ms, bool anywhere);
    // Holds the second click of a double-click, near the pointer.
    Q_INVOKABLE void holdSecondClick();
    Q_INVOKABLE bool pressHeld(qreal globalX, qreal globalY) const;
    Q_INVOKABLE void drag(qreal x, qreal y);
    // Ends the gesture; answers the item whose event card the click opens,
    // or empty when the click is swallowed or was no click on a card.
    Q_INVOKABLE QString release(qreal x, qreal y);
    // The pointer left the grid: the gesture ends as on release, without a click.
    Q_INVOKABLE void leave();
    // A task card moved out of the grid goes on as a task drag (to the task
    // list's "Sem data", say): the card goes back to where it was and the
    // drag's task is answered; an empty one when the press cannot go on so.
    Q_INVOKABLE orvalo::ui::DraggedTask handOff();
    Q_INVOKABLE QString cardAt(qreal x, qreal y) const;
    // The task whose completion circle is at a point of the grid, if any.
    Q_INVOKABLE QString circleAt(qreal x, qreal y) const;
    // The pointer's shape over the grid: stretching at a card's free ends,
    // moving elsewhere on it, the hand on a card that cannot move.
    Q_INVOKABLE int cursorAt(qreal x, qreal y) const;
    // The pointer hovers at a point of the grid; outside it, at (-1, -1).
    Q_INVOKABLE void hoverAt(qreal x, qreal y);
    int cursor() const { return m_cursor; }
    QString hoveredCircle() const { return m_hoveredCircle; }
    QRectF hoveredCircleRect() const { return m_hoveredCircleRect; }
    bool hoveredCircleCompleted() const { return m_hoveredCircleCompleted; }
    Q_INVOKABLE void clearSelection();

    // A task from the list over the grid: the preview it would land in (for
    // the drag holder), or nothing when the pointer is over no day.
    Q_INVOKABLE QVariant dragOver(qreal x, qreal y, const orvalo::ui::DraggedTask &task);
    Q_INVOKABLE bool drop(qreal x, qreal y, const orvalo::ui::DraggedTask &task);
    Q_INVOKABLE void clearPreview();

    // The keyboard's move of a focused card, by minutes and days.
    Q_INVOKABLE void nudge(const QString &itemId, int minutes, int days);

    Q_INVOKABLE QVariantList loadingBlocks(int column) const;

signals:
    void viewChanged();
    void gridWidthChanged();
    void columnWidthChanged();
    void activeChanged();
    void dayCountChanged();
    void dayHeadersChanged();
    void nowChanged();
    void selectionChanged();
    void interactionChanged();
    void movingIdChanged();
    void previewChanged();
    void viewTopChanged();
    void viewHeightChanged();
    void focusedIdChanged();
    void circleFocusedChanged();
    void hoverChanged();
    // The cards were laid out again (`layout()` holds them).
    void layoutChanged();
    // A card the keyboard moved wants to be in view (grid coordinates).
    void revealRequested(qreal top, qreal bottom);
    // A range was selected and released: the page opens its new-event form.
    void rangeSelected(const QDateTime &start, const QDateTime &end);
    // The selection was dropped (a new press, or cleared by the page).
    void selectionCleared();

private:
    struct Interaction
    {
        grid::Grip grip = grid::Grip::Move;
        QString itemId;
        QPointF pressed;
        QDateTime copyStart;
        QDateTime copyEnd;
        QDateTime start;
        QDateTime end;
        bool moved = false;
    };
    struct Selection
    {
        QDateTime start;
        QDateTime end;
        bool live = false;
    };
    struct Preview
    {
        int column = 0;
        QDateTime start;
        QDateTime end;
        QString title;
    };

    void relayout();
    // Hands the model the cards near the view.
    void publish();
    bool setBand();
    void readDays();
    void updateNow(bool force);
    void finishInteraction();
    void finishSelection();
    std::optional<QDateTime> timeAt(qreal x, qreal y) const;
    std::optional<Preview> previewAt(qreal x, qreal y, const DraggedTask &task) const;
    QDateTime now() const;
    void setTooltip();

    QPointer<CalendarView> m_view;
    GridCardModel m_cards;
    QList<grid::Card> m_layout;
    qreal m_viewTop = 0;
    qreal m_viewHeight = -1;
    // The made cards' part of the day, in whole bands around the view.
    qreal m_bandTop = 0;
    qreal m_bandBottom = 0;
    QString m_focusedId;
    bool m_circleFocused = false;
    int m_cursor = Qt::ArrowCursor;
    QString m_hoveredCircle;
    QRectF m_hoveredCircleRect;
    bool m_hoveredCircleCompleted = false;
    // Where the pointer last hovered: a new layout may put another card there.
    QPointF m_hoverPoint{-1, -1};
    QList<QDate> m_days;
    qreal m_gridWidth = 0;
    bool m_active = false;
    std::optional<QDateTime> m_fixedNow;
    QTimer m_clock;
    int m_nowColumn = -1;
    qreal m_nowY = 0;
    QString m_nowLabel;
    QDate m_nowDay;
    int m_nowMinuteOfDay = -1;
    // The interaction changed; `movingIdChanged` too when the moving card did.
    void announceInteraction();
    void announceMoving();
    std::optional<Interaction> m_interaction;
    QString m_movingId; // as last announced
    QString m_clickItem;
    QDeadlineTimer m_pressesHeld;
    std::optional<QPointF> m_heldNear; // none: anywhere
    std::optional<Selection> m_selection;
    std::optional<Preview> m_preview;
    QString m_tooltip;
    QPointF m_tooltipPoint;
    QDate m_reportedFirst;
    QDate m_reportedLast;
};

} // namespace orvalo::ui
