/*
 * Chooses a dropdown's side and height from the room around its control.
 */
#include "ui/controls/dropdown.h"

#include <algorithm>

namespace orvalo::ui {

DropdownPlacement placeDropdown(qreal roomBelow, qreal roomAbove, qreal height, bool preferAbove)
{
    const qreal preferred = preferAbove ? roomAbove : roomBelow;
    const qreal other = preferAbove ? roomBelow : roomAbove;
    const bool preferredSide = !(preferred < height && other > preferred);
    // Room 100 below and 300 above with height 200 and below preferred: it opens upwards, 200
    // tall.
    const bool downwards = preferredSide != preferAbove;
    const qreal room = downwards ? roomBelow : roomAbove;
    // The inner max keeps the clamp's bounds in order when `height` is under 80.
    return {downwards, std::clamp(room, qreal(80), std::max(qreal(80), height))};
}

} // namespace orvalo::ui
