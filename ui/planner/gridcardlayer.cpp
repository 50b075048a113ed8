/*
 * Paints the cards laid out by the calendar controller and repaints as little as a change allows.
 * The controller's signals mark rectangles as out of date through touchItem and touch, and paint
 * later draws the cards that reach into the marked part. The layer keeps its own copy of the
 * layout and of the moving, focused and hovered ids, so that on a change it can still find where
 * the previous state was drawn. Card rectangles stay in grid coordinates throughout; the item's
 * position converts them on the way in and out. Texts are measured and elided once per card, then
 * reused while the words and size stay the same.
 */
#include "ui/planner/gridcardlayer.h"

#include "ui/planner/calendarpagecontroller.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvalo::ui {

namespace {

QRectF rectOf(const grid::Card &card)
{
    return {card.x, card.y, card.width, card.height};
}

// A card's body: rounded, except on a side cut by midnight.
QPainterPath bodyPath(const QRectF &rect, qreal radius, bool squareTop, bool squareBottom)
{
    // Half the height is the limit so that the two arcs on one side meet without overlapping: a
    // card 8 high with radius 6 gets 4. A radius of 0 shrinks the arc to the corner point, leaving
    // a square corner.
    const qreal top = squareTop ? 0 : std::min(radius, rect.height() / 2);
    const qreal bottom = squareBottom ? 0 : std::min(radius, rect.height() / 2);
    QPainterPath path;
    path.moveTo(rect.left() + top, rect.top());
    path.lineTo(rect.right() - top, rect.top());
    // Qt counts angles counterclockwise from three o'clock, so each arc sweeps -90 to go on
    // clockwise from the line before it.
    path.arcTo(rect.right() - 2 * top, rect.top(), 2 * top, 2 * top, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottom);
    path.arcTo(rect.right() - 2 * bottom, rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom, 0,
               -90);
    path.lineTo(rect.left() + bottom, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom, 270, -90);
    path.lineTo(rect.left(), rect.top() + top);
    path.arcTo(rect.left(), rect.top(), 2 * top, 2 * top, 180, -90);
    path.closeSubpath();
    return path;
}

// The callers measure and place one line of text, so a newline in a title must not survive.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

GridCardLayer::GridCardLayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The fill is what a repainted part is cleared to before paint runs; being transparent, it
    // lets what lies below the layer show between the cards.
    setFillColor(Qt::transparent);
}

void GridCardLayer::setCalendar(WeeklyCalendarController *calendar)
{
    if (calendar == m_calendar)
        return;
    // Without this the former controller would go on calling the lambdas below, which read from
    // the new one.
    if (m_calendar)
        disconnect(m_calendar, nullptr, this, nullptr);
    m_calendar = calendar;
    m_drawn.clear();
    m_texts.clear();
    if (calendar) {
        connect(calendar, &WeeklyCalendarController::layoutChanged, this,
                &GridCardLayer::layoutChanged);
        connect(calendar, &WeeklyCalendarController::movingIdChanged, this, [this] {
            // The old id is touched before it is overwritten and the new one after, so both the
            // cards that lose the look and those that gain it are drawn again.
            touchItem(m_movingId);
            m_movingId = m_calendar->movingId();
            touchItem(m_movingId);
        });
        connect(calendar, &WeeklyCalendarController::focusedIdChanged, this, [this] {
            touchItem(m_focusedId);
            m_focusedId = m_calendar->focusedId();
            m_circleFocused = m_calendar->circleFocused();
            touchItem(m_focusedId);
        });
        connect(calendar, &WeeklyCalendarController::hoverChanged, this, [this] {
            // The signal also reports changes of the pointer's shape, which leave the picture as
            // it is.
            if (m_hoveredCircle == m_calendar->hoveredCircle())
                return;
            touchItem(m_hoveredCircle);
            m_hoveredCircle = m_calendar->hoveredCircle();
            touchItem(m_hoveredCircle);
        });
        // The signals tell only of later changes, so the present state is copied here.
        m_drawn = calendar->layout();
        m_movingId = calendar->movingId();
        m_focusedId = calendar->focusedId();
        m_circleFocused = calendar->circleFocused();
        m_hoveredCircle = calendar->hoveredCircle();
    }
    update();
    emit calendarChanged();
}

void GridCardLayer::setColour(QColor &field, const QColor &colour)
{
    if (field == colour)
        return;
    field = colour;
    update();
    emit coloursChanged();
}

void GridCardLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move counts too: the picture is drawn relative to the item's position in the grid, so
    // it shows other cards after one.
    if (newGeometry != oldGeometry)
        update();
}

// Only what changed is drawn again: the usual change (a card moved, renamed,
// completed) keeps the same cards in the same order.
void GridCardLayer::layoutChanged()
{
    const QList<grid::Card> &now = m_calendar->layout();
    // Cards are compared by position in the list, so an added, removed or reordered card repaints
    // the whole item.
    bool sameCards = now.size() == m_drawn.size();
    for (qsizetype i = 0; sameCards && i < now.size(); ++i)
        sameCards = now.at(i).key == m_drawn.at(i).key;
    if (!sameCards) {
        update();
    } else {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now.at(i) == m_drawn.at(i))
                continue;
            // Both places are needed: the old one to erase the card, the new one to draw it.
            touch(rectOf(m_drawn.at(i)));
            touch(rectOf(now.at(i)));
        }
    }
    m_drawn = now;
    // Entries of vanished cards are not removed one by one, so the whole cache is dropped once it
    // outgrows the layout: with 100 cards, above 264 entries. textsFor fills it again as cards are
    // drawn.
    if (m_texts.size() > 2 * m_drawn.size() + 64)
        m_texts.clear();
}

void GridCardLayer::touchItem(const QString &itemId)
{
    if (itemId.isEmpty())
        return;
    // The loop does not stop at the first match, since one item can have several cards.
    for (const grid::Card &card : std::as_const(m_drawn))
        if (card.itemId == itemId)
            touch(rectOf(card));
}

void GridCardLayer::touch(const QRectF &gridRect)
{
    // The margin of 2 covers antialiased edges. With the layer at y 500, a card at y 600 is marked
    // from 98 down.
    const QRectF local = gridRect.translated(-x(), -y()).adjusted(-2, -2, 2, 2);
    const QRectF shown = local.intersected(boundingRect());
    // A null rectangle would make update() redraw the whole item, so a card out of view must stop
    // here.
    if (!shown.isEmpty())
        update(shown.toAlignedRect());
}

// Used both to measure and to draw, so the elided width fits. It depends on the card's size and
// faded flag, which textsFor compares; another field used here must be compared there too.
QFont GridCardLayer::titleFont(const grid::Card &card)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(card.size == grid::CardSize::Tall      ? 13
                      : card.size == grid::CardSize::Compact ? 11
                                                             : 12);
    font.setWeight(QFont::DemiBold);
    font.setStrikeOut(card.faded);
    return font;
}

QFont GridCardLayer::secondFont(const grid::Card &card)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(card.size == grid::CardSize::Compact ? 10 : 11);
    return font;
}

// Compact and medium cards: one line, the title and its beside-text; tall
// ones: the title, then the times. Both are elided to the room left of the
// circle; a text with no room for a letter is left out.
GridCardLayer::Texts GridCardLayer::textsOf(const grid::Card &card, const QFont &titleFont,
                                            const QFont &secondFont)
{
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF secondMetrics(secondFont);
    const bool tall = card.size == grid::CardSize::Tall;
    const bool compact = card.size == grid::CardSize::Compact;
    const qreal textLeft = card.isGoogle ? 6 : 9;
    // For a card 120 wide with a circle of 16 and the left edge at 9, the room is 120 - 9 - 4 - 22
    // = 85.
    const qreal textRoom = std::max<qreal>(0, card.width - textLeft - 4 -
                                                  (card.circleSize > 0 ? card.circleSize + 6 : 0));
    const qreal lineHeight = compact ? card.height : 22;
    const QString title = oneLine(card.title);
    const QString second = oneLine(tall ? card.detail : card.beside);

    qreal titleWidth = textRoom;
    if (!tall) {
        // The second text may claim at most half the room, plus a gap of 6. In a room of 85, one
        // 60 wide reserves 42.5 + 6, leaving the title up to 36.5; a shorter title passes its
        // spare width on to the second text.
        const qreal secondShare =
            second.isEmpty() ? 0
                             : std::min(secondMetrics.horizontalAdvance(second), textRoom / 2) + 6;
        titleWidth = std::min(titleMetrics.horizontalAdvance(title), textRoom - secondShare);
    }
    titleWidth = std::max<qreal>(0, titleWidth);
    const qreal titleY = tall ? 4 : (lineHeight - titleMetrics.height()) / 2;

    Texts texts;
    if (card.height >= 12 && titleWidth >= 8) {
        texts.title = titleMetrics.elidedText(title, Qt::ElideRight, titleWidth);
        texts.titleAt = {textLeft, titleY};
    }
    const qreal secondX = tall ? textLeft : textLeft + titleWidth + 6;
    const qreal secondY =
        tall ? titleY + titleMetrics.height() : (lineHeight - secondMetrics.height()) / 2;
    const qreal secondWidth = tall ? textRoom : std::max<qreal>(0, textLeft + textRoom - secondX);
    // On a tall card the second line must fit whole, with 2 to spare at the bottom; otherwise it
    // is left out.
    if (!second.isEmpty() && secondWidth >= 8 &&
        (!tall || secondY + secondMetrics.height() <= card.height - 2)) {
        texts.second = secondMetrics.elidedText(second, Qt::ElideRight, secondWidth);
        texts.secondAt = {secondX, secondY};
    }
    return texts;
}

const GridCardLayer::Texts &GridCardLayer::textsFor(const grid::Card &card)
{
    // Creates the entry when the card is new. The returned reference points into the hash, so use
    // it before the next call, which may insert and move entries.
    CachedTexts &kept = m_texts[card.key];
    // Must be the same choice as in textsOf, or a changed text would go unnoticed.
    const QString &second = card.size == grid::CardSize::Tall ? card.detail : card.beside;
    if (kept.title != card.title || kept.second != second || kept.width != card.width ||
        kept.height != card.height || kept.size != card.size || kept.faded != card.faded) {
        kept.title = card.title;
        kept.second = second;
        kept.width = card.width;
        kept.height = card.height;
        kept.size = card.size;
        kept.faded = card.faded;
        kept.texts = textsOf(card, titleFont(card), secondFont(card));
    }
    return kept.texts;
}

void GridCardLayer::paint(QPainter *painter)
{
    if (!m_calendar)
        return;
    // Read before the translate below, because the clip is reported in the painter's current
    // coordinates.
    const QRectF dirty = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    const QRectF reach = dirty.translated(x(), y()).adjusted(-2, -2, 2, 2);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->translate(-x(), -y());
    // A card on the move goes over the others.
    const grid::Card *moving[2] = {nullptr, nullptr};
    for (const grid::Card &card : std::as_const(m_drawn)) {
        if (!rectOf(card).intersects(reach))
            continue;
        if (!m_movingId.isEmpty() && card.itemId == m_movingId) {
            moving[moving[0] ? 1 : 0] = &card;
            continue;
        }
        drawCard(painter, card, false);
    }
    for (const grid::Card *card : moving)
        if (card)
            drawCard(painter, *card, true);
}

void GridCardLayer::drawCard(QPainter *painter, const grid::Card &card, bool moving)
{
    painter->save();
    // Moving takes precedence over faded, so a faded card is easier to see while it is dragged.
    painter->setOpacity(moving ? 0.85 : card.faded ? 0.35 : 1);
    const QRectF rect = rectOf(card);
    const bool compact = card.size == grid::CardSize::Compact;
    const qreal radius = compact ? 4 : 6;
    const QPainterPath body = bodyPath(rect, radius, card.span.cutTop, card.span.cutBottom);
    const QColor ink = card.isGoogle ? m_googleInk : card.textColor;

    // Tint and bar.
    QColor tint = card.accent;
    tint.setAlphaF(0.22f);
    painter->fillPath(body, card.isGoogle ? m_googleTint : tint);
    if (!card.isGoogle) {
        painter->save();
        // Intersecting keeps the clip already set on the painter, and the inner restore lifts the
        // card's clip before the outlines are drawn.
        painter->setClipPath(body, Qt::IntersectClip);
        painter->fillRect(QRectF(rect.left(), rect.top(), 4, rect.height()), card.accent);
        painter->restore();
    }
    const bool focused = !m_focusedId.isEmpty() && card.itemId == m_focusedId;
    if (focused || card.inFocus) {
        painter->setPen(QPen(focused ? m_focusColor : m_inFocusColor, 1));
        painter->setBrush(Qt::NoBrush);
        // The inset of half the pen's width keeps the line inside the card, with the radius
        // reduced to match.
        painter->drawPath(bodyPath(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5,
                                   card.span.cutTop, card.span.cutBottom));
    }
    // Google's events: a dotted green outline.
    if (card.isGoogle) {
        QPen dots(m_googleInk, 2);
        // Dashes are counted in pen widths: with a pen of 2, dots of 2 and gaps of 4. The flat cap
        // keeps the dots from growing into the gaps.
        dots.setDashPattern({1, 2});
        dots.setCapStyle(Qt::FlatCap);
        painter->setPen(dots);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
    }

    const Texts &texts = textsFor(card);
    if (!texts.title.isEmpty()) {
        const QFont font = titleFont(card);
        painter->setFont(font);
        painter->setPen(ink);
        // drawText takes the baseline, while textsOf gives the top of the line, hence the ascent.
        painter->drawText(rect.topLeft() + texts.titleAt + QPointF(0, QFontMetricsF(font).ascent()),
                          texts.title);
    }
    if (!texts.second.isEmpty()) {
        const QFont font = secondFont(card);
        QColor softer = ink;
        // Scales the ink's own alpha, so a translucent ink at 0.5 becomes 0.375.
        softer.setAlphaF(0.75f * ink.alphaF());
        painter->setFont(font);
        painter->setPen(softer);
        painter->drawText(rect.topLeft() + texts.secondAt +
                              QPointF(0, QFontMetricsF(font).ascent()),
                          texts.second);
    }

    // The completion circle, in the top right corner.
    if (card.circleSize > 0) {
        const qreal size = card.circleSize;
        // Must agree with the room textsOf reserves: a circle of 16 starts 20 from the right edge
        // and the text ends 26 from it, a gap of 6.
        const QRectF circle(rect.right() - size - 4, rect.top() + 4, size, size);
        // The first match wins: keyboard focus, then completed, then hover, so hovering a
        // completed circle leaves its ring unchanged.
        const QColor ring = focused && m_circleFocused       ? m_focusColor
                            : card.completed                 ? m_doneColor
                            : card.itemId == m_hoveredCircle ? m_hoverColor
                                                             : ink;
        painter->setPen(QPen(ring, 1.5));
        painter->setBrush(card.completed ? QBrush(m_doneColor) : QBrush(Qt::NoBrush));
        painter->drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        if (card.completed) {
            // The check mark of a 24-unit icon, scaled into the circle.
            const qreal mark = size - 5;
            // A circle of 16 gives a mark of 11 and a unit of about 0.46, so the check's pen is
            // 1.1 wide and scales with the circle.
            const qreal unit = mark / 24;
            const QPointF origin = circle.center() - QPointF(mark / 2, mark / 2);
            QPainterPath check;
            check.moveTo(origin + QPointF(5, 12.5) * unit);
            check.lineTo(origin + QPointF(10, 17) * unit);
            check.lineTo(origin + QPointF(19, 7.5) * unit);
            QPen pen(m_checkColor, 2.4 * unit);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(check);
        }
    }
    painter->restore();
}

} // namespace orvalo::ui
