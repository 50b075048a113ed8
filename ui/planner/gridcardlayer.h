#pragma once

#include "ui/planner/gridlayout.h"
#include "ui/planner/weeklycalendarcontroller.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// Draws every card of the time grid that falls inside the item, in one
// picture: tint, bar, texts, the completion circle and the focus ring. A
// busy week holds hundreds of cards; drawn as items of their own, each
// costs several scene graph nodes and text layouts, far more than its
// pixels. The cards' keyboard focus and accessibility stay with light
// items of their own; the pointer goes to the grid. Only the parts of the
// picture that a change touches are drawn again.
//
// The item lies over the grid's view; its position is in the grid's own
// coordinates (those of the controller's cards).
class GridCardLayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::WeeklyCalendarController *calendar READ calendar WRITE setCalendar NOTIFY
                   calendarChanged)
    // The theme's colours the cards use.
    Q_PROPERTY(QColor focusColor MEMBER m_focusColor WRITE setFocusColor NOTIFY coloursChanged)
    Q_PROPERTY(
        QColor inFocusColor MEMBER m_inFocusColor WRITE setInFocusColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor hoverColor MEMBER m_hoverColor WRITE setHoverColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor googleInk MEMBER m_googleInk WRITE setGoogleInk NOTIFY coloursChanged)
    Q_PROPERTY(QColor googleTint MEMBER m_googleTint WRITE setGoogleTint NOTIFY coloursChanged)
    Q_PROPERTY(QColor doneColor MEMBER m_doneColor WRITE setDoneColor NOTIFY coloursChanged)
    Q_PROPERTY(QColor checkColor MEMBER m_checkColor WRITE setCheckColor NOTIFY coloursChanged)

public:
    explicit GridCardLayer(QQuickItem *parent = nullptr);

    WeeklyCalendarController *calendar() const { return m_calendar; }
    void setCalendar(WeeklyCalendarController *calendar);
    void setFocusColor(const QColor &colour) { setColour(m_focusColor, colour); }
    void setInFocusColor(const QColor &colour) { setColour(m_inFocusColor, colour); }
    void setHoverColor(const QColor &colour) { setColour(m_hoverColor, colour); }
    void setGoogleInk(const QColor &colour) { setColour(m_googleInk, colour); }
    void setGoogleTint(const QColor &colour) { setColour(m_googleTint, colour); }
    void setDoneColor(const QColor &colour) { setColour(m_doneColor, colour); }
    void setCheckColor(const QColor &colour) { setColour(m_checkColor, colour); }

    void paint(QPainter *painter) override;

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

signals:
    void calendarChanged();
    void coloursChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setColour(QColor &field, const QColor &colour);
    void layoutChanged();
    // Draws again where the cards of `itemId` are.
    void touchItem(const QString &itemId);
    void touch(const QRectF &gridRect);
    void drawCard(QPainter *painter, const grid::Card &card, bool moving);
    const Texts &textsFor(const grid::Card &card);

    QPointer<WeeklyCalendarController> m_calendar;
    // The cards as last drawn, to find what a new layout changed.
    QList<grid::Card> m_drawn;
    QString m_movingId;
    QString m_focusedId;
    bool m_circleFocused = false;
    QString m_hoveredCircle;
    // Elided texts by card, kept while the card's words and size stay.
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
    QColor m_focusColor;
    QColor m_inFocusColor;
    QColor m_hoverColor;
    QColor m_googleInk;
    QColor m_googleTint;
    QColor m_doneColor;
    QColor m_checkColor;
};

} // namespace orvalo::ui
