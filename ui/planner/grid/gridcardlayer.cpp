/*
 * Paints the calendar's cards as a grid of tiles, one column of tiles per day, and repaints the
 * tiles a change touches. Signals from the calendar update a kept snapshot of cards and state and
 * mark tiles dirty; the next scene graph sync walks the tiles and refreshes the marked ones. With
 * the software renderer a tile draws its own copy of the cards into the frame, otherwise it shows
 * a texture painted during the sync. Both ways end in the same painter, which caches fitted texts
 * and card outlines. Cards are in grid coordinates and tiles in the layer's own, so the layer's
 * position is added or taken away between them.
 */
#include "ui/planner/grid/gridcardlayer.h"

#include "platform/speedtricks.h"
#include "ui/controls/picturenode.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>

namespace orvalo::ui {

namespace {

// The tiles the cards are drawn in: a day column, a few hours tall.
constexpr qreal kTileHeight = 4 * grid::kRowHeight;
// Without tiles, a day column is one tile.
const bool kTiled = platform::speedTrickOn(platform::SpeedTrick::GridTiles);

// The result is in grid coordinates; take away the layer's position before comparing it with the
// layer's own rectangles.
QRectF rectOf(const grid::Card &card)
{
    return {card.x, card.y, card.width, card.height};
}

// A card's body: rounded, except on a side cut by midnight.
QPainterPath bodyPath(const QRectF &rect, qreal radius, bool squareTop, bool squareBottom)
{
    // Half the height is the limit, so the top and bottom arcs of a low card cannot overlap: at 8
    // px high, a radius of 6 becomes 4.
    const qreal top = squareTop ? 0 : std::min(radius, rect.height() / 2);
    const qreal bottom = squareBottom ? 0 : std::min(radius, rect.height() / 2);
    QPainterPath path;
    path.moveTo(rect.left() + top, rect.top());
    path.lineTo(rect.right() - top, rect.top());
    // arcTo takes the box of the whole circle, hence twice the radius, and counts angles
    // counterclockwise; the sweeps of -90 keep the path running clockwise from the top left.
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

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// textsOf() measures with this font and drawCard() paints with it, so both must get the same one
// or the elided text no longer fits. The card's size and faded flag are compared in textsFor();
// another card field used here has to be compared there too.
QFont GridCardPainter::titleFont(const grid::Card &card)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(card.size == grid::CardSize::Tall      ? 13
                      : card.size == grid::CardSize::Compact ? 11
                                                             : 12);
    font.setWeight(QFont::DemiBold);
    font.setStrikeOut(card.faded);
    return font;
}

QFont GridCardPainter::secondFont(const grid::Card &card)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(card.size == grid::CardSize::Compact ? 10 : 11);
    return font;
}

// Compact and medium cards: one line, the title and its beside-text; tall
// ones: the title, then the times. Both are elided to the room left of the
// circle; a text with no room for a letter is left out.
GridCardPainter::Texts GridCardPainter::textsOf(const grid::Card &card, const QFont &titleFont,
                                                const QFont &secondFont)
{
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF secondMetrics(secondFont);
    const bool tall = card.size == grid::CardSize::Tall;
    const bool compact = card.size == grid::CardSize::Compact;
    const qreal textLeft = card.isGoogle ? 6 : 9;
    // Beside the left margin, 4 px stay free at the right, and a circle takes its size plus a 6 px
    // gap. A card 120 wide that is not Google's, with a circle of 14, keeps 120 - 9 - 4 - 20 = 87.
    const qreal textRoom = std::max<qreal>(0, card.width - textLeft - 4 -
                                                  (card.circleSize > 0 ? card.circleSize + 6 : 0));
    // A compact card centres its line on its full height; a medium one centres it in the top 22
    // px, however tall the card is.
    const qreal lineHeight = compact ? card.height : 22;
    const QString title = oneLine(card.title);
    const QString second = oneLine(tall ? card.detail : card.beside);

    qreal titleWidth = textRoom;
    if (!tall) {
        // The second text may claim up to half the room plus a 6 px gap, and the title gets what
        // it needs of the rest. With 100 px of room, a second text of 70 and a title of 80, the
        // share is 56, the title gets 44 and the second text the remaining 50. A title of 20
        // leaves 74, enough for the second text in full.
        const qreal secondShare =
            second.isEmpty() ? 0
                             : std::min(secondMetrics.horizontalAdvance(second), textRoom / 2) + 6;
        titleWidth = std::min(titleMetrics.horizontalAdvance(title), textRoom - secondShare);
    }
    // The share can exceed the room: with 10 px and a long second text it is 5 + 6 = 11, which
    // would leave the title -1.
    titleWidth = std::max<qreal>(0, titleWidth);
    const qreal titleY = tall ? 4 : (lineHeight - titleMetrics.height()) / 2;

    Texts texts;
    // A card under 12 px high shows no title, whatever its width. An omitted text stays empty,
    // which is what drawCard() tests.
    if (card.height >= 12 && titleWidth >= 8) {
        texts.title = titleMetrics.elidedText(title, Qt::ElideRight, titleWidth);
        texts.titleAt = {textLeft, titleY};
    }
    const qreal secondX = tall ? textLeft : textLeft + titleWidth + 6;
    const qreal secondY =
        tall ? titleY + titleMetrics.height() : (lineHeight - secondMetrics.height()) / 2;
    const qreal secondWidth = tall ? textRoom : std::max<qreal>(0, textLeft + textRoom - secondX);
    // In a tall card the second line sits below the title and must end 2 px above the card's
    // bottom. The other sizes centre it on the title's line and need no such test.
    if (!second.isEmpty() && secondWidth >= 8 &&
        (!tall || secondY + secondMetrics.height() <= card.height - 2)) {
        texts.second = secondMetrics.elidedText(second, Qt::ElideRight, secondWidth);
        texts.secondAt = {secondX, secondY};
    }
    return texts;
}

// Measuring and eliding are repeated for a card when one of the compared fields differs from the
// kept entry. The reference points into m_texts, which trim() may clear, so use it at once.
const GridCardPainter::Texts &GridCardPainter::textsFor(const grid::Card &card)
{
    CachedTexts &kept = m_texts[card.key];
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

// `reach` and the cards are in grid coordinates, and the painter must already be translated to
// match. Cards outside `reach` are skipped before their texts are measured.
void GridCardPainter::draw(QPainter *painter, const QList<grid::Card> &cards, const QRectF &reach,
                           const GridCardLook &look, const GridCardState &state)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A card on the move goes over the others.
    const grid::Card *moving[2] = {nullptr, nullptr};
    for (const grid::Card &card : cards) {
        if (!rectOf(card).intersects(reach))
            continue;
        // Without the test for an empty id, cards with no item id would count as moving while
        // nothing moves. The two slots hold both parts of an item cut by midnight.
        if (!state.movingId.isEmpty() && card.itemId == state.movingId) {
            moving[moving[0] ? 1 : 0] = &card;
            continue;
        }
        drawCard(painter, card, false, look, state);
    }
    for (const grid::Card *card : moving)
        if (card)
            drawCard(painter, *card, true, look, state);
}

// Entries of cards no longer shown pile up until the limit, then all go at once and the next
// drawing fills the cache again. With 30 cards shown, the cache is emptied once it holds more than
// 124.
void GridCardPainter::trim(qsizetype shown)
{
    if (m_texts.size() > 2 * shown + 64)
        m_texts.clear();
}

namespace {

// One tile of cards (a day column, a few hours tall) painted straight into
// the software scene graph's frame: a change repaints only the tiles it
// touches, background included. Holds its own copy of what it draws: the copy is made while the
// window syncs, and the frame may be drawn later.
class CardTileNode : public QSGRenderNode
{
public:
    explicit CardTileNode(QQuickWindow *window) : m_window(window) {}

    void set(const QList<grid::Card> &cards, const QRectF &rect, const QPointF &origin,
             const GridCardLook &look, const GridCardState &state)
    {
        m_cards = cards;
        m_rect = rect;
        m_origin = origin;
        m_look = look;
        m_state = state;
        // Each tile node has its own painter and thus its own text cache, which has to be kept
        // small here.
        m_painter.trim(m_cards.size());
    }

    // The empty set promises that the painter's state is left as it was found; the save and
    // restore in render() keep that promise.
    StateFlags changedStates() const override { return {}; }
    // Promises that nothing is drawn outside rect(), which the clip to m_rect in render() ensures.
    // The node is not declared opaque, so the background below it is still drawn.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_rect; }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(m_window->rendererInterface()->getResource(
            m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        painter->save();
        // The scene graph's clip is set before the node's transform, so the transform does not
        // shift it. The tile's own clip follows the transform, being in the layer's coordinates,
        // and narrows this one instead of replacing it.
        const QRegion *clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        // Only this tile: its neighbours draw the rest of a card that crosses.
        painter->setClipRect(m_rect, Qt::IntersectClip);
        painter->setOpacity(inheritedOpacity());
        // m_origin is the layer's position in the grid. With the layer at y 48, a card at grid y
        // 100 is painted at 52 in the layer, and m_rect is moved the other way to serve as the
        // reach.
        painter->translate(-m_origin);
        m_painter.draw(painter, m_cards, m_rect.translated(m_origin), m_look, m_state);
        painter->restore();
    }

private:
    QQuickWindow *m_window;
    QList<grid::Card> m_cards;
    QRectF m_rect;
    QPointF m_origin;
    GridCardLook m_look;
    GridCardState m_state;
    GridCardPainter m_painter;
};

// One tile of cards where the scene graph draws with a graphics API: a
// texture painted while the window syncs. Only the texture is kept, not the
// picture it was made of; a tile without cards holds nothing.
class CardTextureTile : public PictureNode
{
public:
    void set(QQuickWindow *window, GridCardLayer *layer, const QRectF &rect, bool empty)
    {
        if (empty || rect.isEmpty()) {
            clear();
            return;
        }
        const qreal ratio = window->effectiveDevicePixelRatio();
        // The image is sized in device pixels: at a ratio of 2, a tile of 100 by 240 becomes 200
        // by 480. Setting the ratio on the image lets the painter go on working in logical units.
        QImage picture((rect.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        // A new QImage has undefined contents, and the parts without a card must let the
        // background through.
        picture.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the picture is handed on.
            QPainter painter(&picture);
            painter.translate(-rect.topLeft());
            // paint() reads this clip to learn which cards it has to draw. It is set after the
            // translation, so it is in the layer's coordinates as paint() expects.
            painter.setClipRect(rect);
            layer->paint(&painter);
        }
        show(window, picture, rect);
    }
};

} // namespace

GridCardLayer::GridCardLayer(QQuickItem *parent) : QQuickItem(parent) {}

GridCardLayer::~GridCardLayer() = default;

void GridCardLayer::setCalendar(WeeklyCalendarController *calendar)
{
    if (calendar == m_calendar)
        return;
    // The lambdas below are connected with this layer as their context, so this one call removes
    // them together with the plain slot.
    if (m_calendar)
        disconnect(m_calendar, nullptr, this, nullptr);
    m_calendar = calendar;
    m_drawn.clear();
    m_state = {};
    if (calendar) {
        connect(calendar, &WeeklyCalendarController::layoutChanged, this,
                &GridCardLayer::layoutChanged);
        // The snapshot still holds the old id at the first touch, so the card that stops moving is
        // repainted as well as the one that starts. The focus and hover handlers follow the same
        // pattern.
        connect(calendar, &WeeklyCalendarController::movingIdChanged, this, [this] {
            touchItem(m_state.movingId);
            m_state.movingId = m_calendar->movingId();
            touchItem(m_state.movingId);
        });
        // One handler serves both signals because the circle's focus ring depends on the focused
        // id and the flag together.
        const auto followFocus = [this] {
            touchItem(m_state.focusedId);
            m_state.focusedId = m_calendar->focusedId();
            m_state.circleFocused = m_calendar->circleFocused();
            touchItem(m_state.focusedId);
        };
        connect(calendar, &WeeklyCalendarController::focusedIdChanged, this, followFocus);
        connect(calendar, &WeeklyCalendarController::circleFocusedChanged, this, followFocus);
        connect(calendar, &WeeklyCalendarController::hoverChanged, this, [this] {
            // The hover signal may come while the hovered circle is still the same; nothing is
            // repainted then.
            if (m_state.hoveredCircle == m_calendar->hoveredCircle())
                return;
            touchItem(m_state.hoveredCircle);
            m_state.hoveredCircle = m_calendar->hoveredCircle();
            touchItem(m_state.hoveredCircle);
        });
        // The signals report later changes, so the calendar's present layout and state have to be
        // copied here.
        m_drawn = calendar->layout();
        m_state.movingId = calendar->movingId();
        m_state.focusedId = calendar->focusedId();
        m_state.circleFocused = calendar->circleFocused();
        m_state.hoveredCircle = calendar->hoveredCircle();
    }
    touchAll();
    emit calendarChanged();
}

// A colour may appear in any tile, so a change repaints them all. Answers whether the colour was
// new; setting the same one again repaints nothing.
bool GridCardLayer::setColour(QColor &field, const QColor &colour)
{
    if (field == colour)
        return false;
    field = colour;
    touchAll();
    return true;
}

// Decides which kind of tile node updatePaintNode() builds. Without a window the answer is false.
bool GridCardLayer::paintsFrames() const
{
    return window() &&
           window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

void GridCardLayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The change is also reported with a null window when the item leaves its scene, and there is
    // nothing to prepare then.
    if (change != ItemSceneChange || !value.window)
        return;
    // Without this flag Qt Quick does not call updatePaintNode().
    setFlag(ItemHasContents);
    touchAll();
}

void GridCardLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move counts too: the tiles' rectangles and the cards they reach are worked out from
    // the layer's position as well as its size.
    if (newGeometry != oldGeometry)
        touchAll();
}

// Only what changed is drawn again: the usual change (a card moved, renamed,
// completed) keeps the same cards in the same order.
void GridCardLayer::layoutChanged()
{
    const QList<grid::Card> &now = m_calendar->layout();
    bool sameCards = now.size() == m_drawn.size();
    for (qsizetype i = 0; sameCards && i < now.size(); ++i)
        sameCards = now.at(i).key == m_drawn.at(i).key;
    // Once a card is added, removed or reordered, equal indexes no longer mean the same card, so
    // comparing pairs would be useless.
    if (!sameCards) {
        touchAll();
    } else {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now.at(i) == m_drawn.at(i))
                continue;
            // Both places are marked: a card moved from one day to another has to vanish from its
            // old tiles and appear in the new ones.
            touch(rectOf(m_drawn.at(i)));
            touch(rectOf(now.at(i)));
        }
    }
    // Replaced after the comparison, which needs the old rectangles.
    m_drawn = now;
    m_painter.trim(m_drawn.size());
}

// Looks the item up among the cards last drawn and marks each one it finds, as an item may have
// more than one. An empty id stands for no item.
void GridCardLayer::touchItem(const QString &itemId)
{
    if (itemId.isEmpty())
        return;
    for (const grid::Card &card : std::as_const(m_drawn))
        if (card.itemId == itemId)
            touch(rectOf(card));
}

void GridCardLayer::touch(const QRectF &gridRect)
{
    // The 2 px margin covers edges that antialiasing spreads beyond the card's rectangle. What
    // lies outside the layer needs no repaint.
    const QRectF local = gridRect.translated(-x(), -y()).adjusted(-2, -2, 2, 2);
    const QRectF shown = local.intersected(boundingRect());
    if (shown.isEmpty())
        return;
    const int columns = m_calendar ? m_calendar->dayCount() : 0;
    if (columns == 0)
        return;
    const qreal width = m_calendar->columnWidth();
    // Going 1 px inwards on both sides keeps a card whose edge lies exactly on a column border
    // from marking the neighbouring day.
    const int first = grid::columnAt(gridRect.left() + 1, width, columns);
    const int last = grid::columnAt(gridRect.right() - 1, width, columns);
    const int rows = tileRows();
    // The flags are indexed by row and column, so they are of no use before the first sync or
    // after the number of tiles has changed. Everything is repainted then, as it is when a side
    // falls in no column.
    if (first < 0 || last < 0 || m_dirtyTiles.size() != columns * rows) {
        touchAll();
        return;
    }
    const int top = std::clamp(int(shown.top() / tileHeight()), 0, rows - 1);
    // The 0.01 keeps a bottom edge lying on a tile border in the upper tile: with tiles 200 high,
    // a bottom of 400 gives row 1, not row 2.
    const int bottom = std::clamp(int((shown.bottom() - 0.01) / tileHeight()), 0, rows - 1);
    for (int row = top; row <= bottom; ++row)
        for (int column = first; column <= last; ++column)
            m_dirtyTiles[row * columns + column] = true;
    update();
}

qreal GridCardLayer::tileHeight() const
{
    // At least 1, because tileRows() and touch() divide by it and a layer not yet laid out may
    // have no height.
    return kTiled ? kTileHeight : std::max<qreal>(1, height());
}

int GridCardLayer::tileRows() const
{
    // Rounded up for a last, shorter row: a height of 500 with tiles of 200 gives 3 rows. A layer
    // without height still counts one.
    return std::max(1, int(std::ceil(height() / tileHeight())));
}

void GridCardLayer::touchAll()
{
    m_allDirty = true;
    update();
}

void GridCardLayer::paint(QPainter *painter)
{
    if (!m_calendar)
        return;
    // The clip has to be read before the translation, since clipBoundingRect() answers in the
    // painter's current coordinates. A painter without a clip gets the whole layer.
    const QRectF dirty = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    painter->translate(-x(), -y());
    m_painter.draw(painter, m_drawn, dirty.translated(x(), y()).adjusted(-2, -2, 2, 2), m_look,
                   m_state);
}

// Runs during the scene graph's sync, while the GUI thread waits, so the calendar and the snapshot
// can be read here. The root has one child per tile, in rows from left to right, the same order as
// m_dirtyTiles. The old tree is reused where it can be; with no window it is deleted, as the item
// is answerable for the node it was passed.
QSGNode *GridCardLayer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!window()) {
        delete old;
        return nullptr;
    }
    const bool frames = paintsFrames();
    QSGNode *root = old ? old : new QSGNode;
    const int columns = m_calendar ? m_calendar->dayCount() : 0;
    const int rows = tileRows();
    const int tiles = columns * rows;
    // Covers the first call too, when the root has no children. New nodes have no contents yet, so
    // a rebuild marks all tiles dirty.
    if (root->childCount() != tiles || frames != m_paintedFrames) {
        while (QSGNode *gone = root->firstChild()) {
            root->removeChildNode(gone);
            delete gone;
        }
        for (int i = 0; i < tiles; ++i)
            root->appendChildNode(frames ? static_cast<QSGNode *>(new CardTileNode(window()))
                                         : new CardTextureTile);
        m_paintedFrames = frames;
        m_allDirty = true;
    }
    m_dirtyTiles.resize(tiles);
    const qreal width = m_calendar ? m_calendar->columnWidth() : 0;
    QSGNode *child = root->firstChild();
    for (int i = 0; i < tiles; ++i, child = child->nextSibling()) {
        if (!m_allDirty && !m_dirtyTiles.at(i))
            continue;
        m_dirtyTiles[i] = false;
        // With 7 columns, tile 16 is column 2 of row 2. There is no division by zero: without
        // columns there are no tiles and the loop does not run.
        const int column = i % columns;
        const int row = i / columns;
        // Whole pixels: neighbouring tiles meet without a gap or an overlap.
        const qreal left = std::round(grid::kTimeColumnWidth + column * width - x());
        // Uses the same formula as the next column's left edge, so both round to the same pixel.
        // With columns 33.4 wide and no offset, the borders fall at 33, 67 and 100, giving tiles
        // 33, 34 and 33 wide.
        const qreal right = std::round(grid::kTimeColumnWidth + (column + 1) * width - x());
        const qreal tall = tileHeight();
        const QRectF rect(left, row * tall, right - left, std::min(tall, height() - row * tall));
        const QRectF reach = rect.translated(position());
        QList<grid::Card> cards;
        // The software tile draws exactly this list. The texture tile needs it just to know
        // whether it is empty, as paint() picks the cards again by its clip.
        for (const grid::Card &card : std::as_const(m_drawn))
            if (card.dayIndex == column && rectOf(card).intersects(reach))
                cards.append(card);
        if (frames) {
            // The cast holds because the children are rebuilt whenever the kind of tile changes.
            auto *node = static_cast<CardTileNode *>(child);
            node->set(cards, rect, position(), m_look, m_state);
            // The node object is the same as before, so the renderer has to be told that its
            // contents changed.
            node->markDirty(QSGNode::DirtyMaterial);
        } else {
            static_cast<CardTextureTile *>(child)->set(window(), this, rect, cards.isEmpty());
        }
    }
    m_allDirty = false;
    return root;
}

// Outlines are built at the origin, so cards of equal size, radius and cut sides share one entry
// wherever they stand. The reference points into the cache and should be used before the next
// call, which may empty it.
const GridCardPainter::Shapes &GridCardPainter::shapesFor(QSizeF size, qreal radius, bool squareTop,
                                                          bool squareBottom)
{
    const QString key = QStringLiteral("%1 %2 %3 %4%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(int(squareTop))
                            .arg(int(squareBottom));
    auto found = m_shapes.constFind(key);
    if (found != m_shapes.constEnd())
        return *found;
    // A resize brings new sizes at each step, so the cache is emptied once it holds more than 256
    // outlines. This comes before the insertion, so the entry returned is not lost.
    if (m_shapes.size() > 256)
        m_shapes.clear();
    Shapes shapes;
    shapes.body = bodyPath(QRectF(QPointF(0, 0), size), radius, squareTop, squareBottom);
    QPainterPath bar;
    bar.addRect(QRectF(0, 0, 4, size.height()));
    // Cutting the 4 px strip with the body makes the bar follow the rounded corners on the left.
    shapes.bar = shapes.body.intersected(bar);
    return *m_shapes.insert(key, shapes);
}

void GridCardPainter::drawCard(QPainter *painter, const grid::Card &card, bool moving,
                               const GridCardLook &look, const GridCardState &state)
{
    painter->save();
    // A moving card is drawn at 0.85 even when it is also faded.
    painter->setOpacity(moving ? 0.85 : card.faded ? 0.35 : 1);
    const QRectF rect = rectOf(card);
    const bool compact = card.size == grid::CardSize::Compact;
    const qreal radius = compact ? 4 : 6;
    const QColor ink = card.isGoogle ? look.googleInk : card.textColor;

    // Tint and bar.
    QColor tint = card.accent;
    tint.setAlphaF(0.22f);
    const Shapes &shapes = shapesFor(rect.size(), radius, card.span.cutTop, card.span.cutBottom);
    // The cached outlines start at the origin, while everything after them is placed in grid
    // coordinates, hence the shift here and back again below.
    painter->translate(rect.topLeft());
    painter->fillPath(shapes.body, card.isGoogle ? look.googleTint : tint);
    if (!card.isGoogle)
        painter->fillPath(shapes.bar, card.accent);
    painter->translate(-rect.topLeft());
    const bool focused = !state.focusedId.isEmpty() && card.itemId == state.focusedId;
    if (focused || card.inFocus) {
        painter->setPen(QPen(focused ? look.focus : look.inFocus, 1));
        painter->setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so half a pixel inwards makes it fill whole pixels
        // inside the body: an edge at 10 is drawn at 10.5 and covers 10 to 11. The radius shrinks
        // by the same half to stay parallel to the body.
        painter->drawPath(bodyPath(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5,
                                   card.span.cutTop, card.span.cutBottom));
    }
    // Google's events: a dotted green outline.
    if (card.isGoogle) {
        QPen dots(look.googleInk, 2);
        // Dash lengths are in pen widths: at 2 px this gives dots of 2 and gaps of 4. The flat cap
        // matters, as Qt's default square cap would add 1 px at both ends of a dot.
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
        // drawText() takes the baseline while titleAt is the top of the line, so the font's ascent
        // is added.
        painter->drawText(rect.topLeft() + texts.titleAt + QPointF(0, QFontMetricsF(font).ascent()),
                          texts.title);
    }
    if (!texts.second.isEmpty()) {
        const QFont font = secondFont(card);
        QColor softer = ink;
        // Scales the ink's own alpha instead of replacing it: an ink at 0.8 gives 0.6.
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
        // The 4 px margin and the size must agree with the room textsOf() leaves. For a card from
        // 80 to 200 with a circle of 14, the circle starts at 182 and the text room ends at 176, 6
        // px before it.
        const QRectF circle(rect.right() - size - 4, rect.top() + 4, size, size);
        // The first match wins: keyboard focus on the circle, then completion, then hover. A
        // completed circle therefore keeps its colour under the pointer.
        const QColor ring = focused && state.circleFocused       ? look.focus
                            : card.completed                     ? look.done
                            : card.itemId == state.hoveredCircle ? look.hover
                                                                 : ink;
        painter->setPen(QPen(ring, 1.5));
        painter->setBrush(card.completed ? QBrush(look.done) : QBrush(Qt::NoBrush));
        // Half the 1.5 px pen, so the ring stays inside the circle's box.
        painter->drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        if (card.completed) {
            // The check mark of a 24-unit icon, scaled into the circle.
            const qreal mark = size - 5;
            // A circle of 14 gives a mark of 9 and a unit of 0.375, so the stroke below is 0.9 px
            // wide and the check's first point lies 1.875 px right of the origin.
            const qreal unit = mark / 24;
            const QPointF origin = circle.center() - QPointF(mark / 2, mark / 2);
            QPainterPath check;
            check.moveTo(origin + QPointF(5, 12.5) * unit);
            check.lineTo(origin + QPointF(10, 17) * unit);
            check.lineTo(origin + QPointF(19, 7.5) * unit);
            QPen pen(look.check, 2.4 * unit);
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
