#pragma once

#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QPainter;

namespace orvalo::ui {

// The theme's colours of the grid's cards.
struct GridCardLook
{
    QColor focus;
    QColor inFocus;
    QColor hover;
    QColor googleInk;
    QColor googleTint;
    QColor done;
    QColor check;
};

// What the cards show beyond their own record: the card on the move, the
// keyboard's card (and whether its circle has the focus), the hovered circle.
struct GridCardState
{
    QString movingId;
    QString focusedId;
    bool circleFocused = false;
    QString hoveredCircle;
};

// Paints cards with a QPainter: tint, bar, texts, the completion circle and
// the focus ring. Keeps each card's elided texts while its words and size
// stay.
class GridCardPainter
{
public:
    // Where a card's texts go and what they say once elided, from the card's
    // top left corner. Empty texts are not drawn.
    struct Texts
    {
        QString title;
        QPointF titleAt; // top left of the line
        QString second;
        QPointF secondAt;
    };
    static Texts textsOf(const grid::Card &card, const QFont &titleFont, const QFont &secondFont);
    static QFont titleFont(const grid::Card &card);
    static QFont secondFont(const grid::Card &card);

    // Draws the cards that reach into `reach` (grid coordinates), the one on
    // the move last.
    void draw(QPainter *painter, const QList<grid::Card> &cards, const QRectF &reach,
              const GridCardLook &look, const GridCardState &state);
    // Forgets the texts of cards no longer shown.
    void trim(qsizetype shown);

private:
    void drawCard(QPainter *painter, const grid::Card &card, bool moving, const GridCardLook &look,
                  const GridCardState &state);
    const Texts &textsFor(const grid::Card &card);

    struct CachedTexts
    {
        QString title;
        QString second;
        double width = 0;
        double height = 0;
        grid::CardSize size = grid::CardSize::Tall;
        bool faded = false;
        Texts texts;
    };
    QHash<QString, CachedTexts> m_texts;

    // A card's body and its coloured bar, at the origin: cards share a few
    // sizes, and a path clip per card costs more than its pixels.
    struct Shapes
    {
        QPainterPath body;
        QPainterPath bar;
    };
    const Shapes &shapesFor(QSizeF size, qreal radius, bool squareTop, bool squareBottom);
    QHash<QString, Shapes> m_shapes;
};

// Draws every card of the time grid that falls inside the item. A busy week
// holds hundreds of cards; drawn as items of their own, each costs several
// scene graph nodes and text layouts, far more than its pixels. The cards'
// keyboard focus and accessibility stay with light items of their own; the
// pointer goes to the grid. Only what a change touches is drawn again.
//
// The cards are drawn a tile at a time (a day column, a few hours tall):
// with the software scene graph straight into the window's frame, elsewhere
// into a texture per tile that holds cards.
//
// The item lies over the grid's view; its position is in the grid's own
// coordinates (those of the controller's cards).
class GridCardLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::WeeklyCalendarController *calendar READ calendar WRITE setCalendar NOTIFY
                   calendarChanged)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor NOTIFY focusColorChanged)
    Q_PROPERTY(
        QColor inFocusColor READ inFocusColor WRITE setInFocusColor NOTIFY inFocusColorChanged)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor NOTIFY hoverColorChanged)
    Q_PROPERTY(QColor googleInk READ googleInk WRITE setGoogleInk NOTIFY googleInkChanged)
    Q_PROPERTY(QColor googleTint READ googleTint WRITE setGoogleTint NOTIFY googleTintChanged)
    Q_PROPERTY(QColor doneColor READ doneColor WRITE setDoneColor NOTIFY doneColorChanged)
    Q_PROPERTY(QColor checkColor READ checkColor WRITE setCheckColor NOTIFY checkColorChanged)

public:
    explicit GridCardLayer(QQuickItem *parent = nullptr);
    ~GridCardLayer() override;

    WeeklyCalendarController *calendar() const { return m_calendar; }
    void setCalendar(WeeklyCalendarController *calendar);
    QColor focusColor() const { return m_look.focus; }
    void setFocusColor(const QColor &colour)
    {
        if (setColour(m_look.focus, colour))
            emit focusColorChanged();
    }
    QColor inFocusColor() const { return m_look.inFocus; }
    void setInFocusColor(const QColor &colour)
    {
        if (setColour(m_look.inFocus, colour))
            emit inFocusColorChanged();
    }
    QColor hoverColor() const { return m_look.hover; }
    void setHoverColor(const QColor &colour)
    {
        if (setColour(m_look.hover, colour))
            emit hoverColorChanged();
    }
    QColor googleInk() const { return m_look.googleInk; }
    void setGoogleInk(const QColor &colour)
    {
        if (setColour(m_look.googleInk, colour))
            emit googleInkChanged();
    }
    QColor googleTint() const { return m_look.googleTint; }
    void setGoogleTint(const QColor &colour)
    {
        if (setColour(m_look.googleTint, colour))
            emit googleTintChanged();
    }
    QColor doneColor() const { return m_look.done; }
    void setDoneColor(const QColor &colour)
    {
        if (setColour(m_look.done, colour))
            emit doneColorChanged();
    }
    QColor checkColor() const { return m_look.check; }
    void setCheckColor(const QColor &colour)
    {
        if (setColour(m_look.check, colour))
            emit checkColorChanged();
    }

    // Paints what the item shows of the cards, in the item's coordinates.
    void paint(QPainter *painter);

signals:
    void calendarChanged();
    void focusColorChanged();
    void inFocusColorChanged();
    void hoverColorChanged();
    void googleInkChanged();
    void googleTintChanged();
    void doneColorChanged();
    void checkColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Answers whether the colour changed.
    bool setColour(QColor &field, const QColor &colour);
    void layoutChanged();
    // Draws again where the cards of `itemId` are.
    void touchItem(const QString &itemId);
    void touch(const QRectF &gridRect);
    void touchAll();
    bool paintsFrames() const;

    QPointer<WeeklyCalendarController> m_calendar;
    // The cards as last laid out, to find what a new layout changed.
    QList<grid::Card> m_drawn;
    GridCardState m_state;
    GridCardLook m_look;
    GridCardPainter m_painter;
    qreal tileHeight() const;
    int tileRows() const;
    // The tiles to paint again, row by row.
    QList<bool> m_dirtyTiles;
    bool m_allDirty = true;
    bool m_paintedFrames = false;
};

} // namespace orvalo::ui
