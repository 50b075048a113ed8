/*
 * Hands the grid's cards to QML views as model rows and takes a new layout in with as few row
 * changes as it can. roleNames gives QML the names, value answers one field of one card for a
 * role, and both must know each role a delegate reads. update compares the incoming cards with the
 * records the model holds: the same keys in the same order lead to single replacements, anything
 * else goes through assign.
 */
#include "gridcardmodel.h"

namespace orvalo::ui {

QHash<int, QByteArray> GridCardTraits::roleNames()
{
    using R = GridCardModel::Role;
    // Position and size go out as cardX, cardY, cardWidth and cardHeight, because a delegate that
    // is an Item already has x, y, width and height of its own.
    static const QHash<int, QByteArray> names{{R::KeyRole, "key"},
                                              {R::ItemIdRole, "itemId"},
                                              {R::DayIndexRole, "dayIndex"},
                                              {R::XRole, "cardX"},
                                              {R::YRole, "cardY"},
                                              {R::WidthRole, "cardWidth"},
                                              {R::HeightRole, "cardHeight"},
                                              {R::CutTopRole, "cutTop"},
                                              {R::CutBottomRole, "cutBottom"},
                                              {R::SizeRole, "size"},
                                              {R::TitleRole, "title"},
                                              {R::BesideRole, "beside"},
                                              {R::DetailRole, "detail"},
                                              {R::IsTaskRole, "isTask"},
                                              {R::IsGoogleRole, "isGoogle"},
                                              {R::CompletedRole, "completed"},
                                              {R::FadedRole, "faded"},
                                              {R::InFocusRole, "inFocus"},
                                              {R::CircleSizeRole, "circleSize"},
                                              {R::AccentRole, "accent"},
                                              {R::TextColorRole, "textColor"},
                                              {R::AccessibleNameRole, "accessibleName"}};
    return names;
}

QVariant GridCardTraits::value(const grid::Card &card, int role)
{
    using R = GridCardModel::Role;
    switch (role) {
    case R::KeyRole:
        return card.key;
    case R::ItemIdRole:
        return card.itemId;
    case R::DayIndexRole:
        return card.dayIndex;
    case R::XRole:
        return card.x;
    case R::YRole:
        return card.y;
    case R::WidthRole:
        return card.width;
    case R::HeightRole:
        return card.height;
    case R::CutTopRole:
        return card.span.cutTop;
    case R::CutBottomRole:
        return card.span.cutBottom;
    case R::SizeRole:
        // The enum leaves as a plain int, so QML compares it with numbers that follow the order of
        // CardSize.
        return int(card.size);
    case R::TitleRole:
        return card.title;
    case R::BesideRole:
        return card.beside;
    case R::DetailRole:
        return card.detail;
    case R::IsTaskRole:
        return card.isTask;
    case R::IsGoogleRole:
        return card.isGoogle;
    case R::CompletedRole:
        return card.completed;
    case R::FadedRole:
        return card.faded;
    case R::InFocusRole:
        return card.inFocus;
    case R::CircleSizeRole:
        return card.circleSize;
    case R::AccentRole:
        return card.accent;
    case R::TextColorRole:
        return card.textColor;
    case R::AccessibleNameRole:
        return card.accessibleName;
    }
    // A role outside the enum gives an invalid QVariant, which QML sees as undefined.
    return {};
}

void GridCardModel::update(const QList<grid::Card> &cards)
{
    const QList<grid::Card> &current = records();
    // The size check comes first and also guards the loop, which would otherwise read past the end
    // of a shorter list of records.
    bool sameKeys = current.size() == cards.size();
    for (qsizetype i = 0; sameKeys && i < cards.size(); ++i)
        sameKeys = current.at(i).key == cards.at(i).key;
    // A card added, removed or in another place makes rows and cards no longer match by index, so
    // the replacements below would not fit.
    if (!sameKeys) {
        assign(cards);
        return;
    }
    // Row i and card i now share a key. A layout that changes one card out of two hundred
    // therefore replaces one row, and an identical layout touches none.
    for (qsizetype i = 0; i < cards.size(); ++i)
        if (!(records().at(i) == cards.at(i)))
            replace(int(i), cards.at(i));
}

} // namespace orvalo::ui
