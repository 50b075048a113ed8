#pragma once

#include <initializer_list>
#include <vector>

namespace orvalo::ui {

// How an animated value moves between two key frames.
enum class Easing {
    Linear,
    // cubic-bezier(0.16, 1, 0.3, 1): a fast start that settles softly.
    Eased,
};

// The y of the CSS timing curve cubic-bezier(x1, y1, x2, y2) at the x
// `progress` (clamped to 0..1).
double cubicBezier(double x1, double y1, double x2, double y2, double progress);
double easeOut(double progress);

struct KeyFrame
{
    double frame;
    double value;
};

// An animated value given by key frames in ascending order: between two of
// them it moves along its easing, before the first and after the last it
// keeps the first or last value.
class Track
{
public:
    Track(std::initializer_list<KeyFrame> keys, Easing easing = Easing::Linear);

    double at(double frame) const;

private:
    std::vector<KeyFrame> m_keys;
    Easing m_easing;
};

} // namespace orvalo::ui
