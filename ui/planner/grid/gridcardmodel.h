#pragma once

#include "ui/planner/grid/gridlayout.h"
#include "ui/store/storelistmodel.h"

#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

struct GridCardTraits
{
    static QString key(const grid::Card &card) { return card.key; }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const grid::Card &card, int role);
};

// The cards of the shown days. A relayout reaches the views as changes of
// the rows that moved, never as a reset.
class GridCardModel : public RecordListModel<grid::Card, GridCardTraits>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the time grid")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ItemIdRole,
        DayIndexRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        CutTopRole,
        CutBottomRole,
        SizeRole,
        TitleRole,
        BesideRole,
        DetailRole,
        IsTaskRole,
        IsGoogleRole,
        CompletedRole,
        FadedRole,
        InFocusRole,
        CircleSizeRole,
        AccentRole,
        TextColorRole,
        AccessibleNameRole,
    };
    using RecordListModel::RecordListModel;

    // Like assign(), with a short way for the usual case of the same cards
    // in the same order: only those that differ are touched.
    void update(const QList<grid::Card> &cards);
};

} // namespace orvalo::ui
