#include "ui/intro/keyframes.h"

#include <algorithm>
#include <cmath>

namespace orvalo::ui {

namespace {

// One coordinate of the curve from (0, 0) to (1, 1) with control values
// p1 and p2, in polynomial form.
struct BezierAxis
{
    double c, b, a;
    BezierAxis(double p1, double p2) : c(3 * p1), b(3 * (p2 - p1) - c), a(1 - c - b) {}
    double at(double t) const { return ((a * t + b) * t + c) * t; }
    double slope(double t) const { return (3 * a * t + 2 * b) * t + c; }
};

} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double progress)
{
    const double x = std::clamp(progress, 0.0, 1.0);
    const BezierAxis xs(x1, x2);
    const BezierAxis ys(y1, y2);
    constexpr double kEpsilon = 1e-7;

    // Newton's method finds the curve parameter for x in a few steps; where
    // the slope is too flat for it, bisection (x grows with t on 0..1).
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = xs.at(t) - x;
        if (std::abs(error) < kEpsilon)
            return ys.at(t);
        const double slope = xs.slope(t);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    double low = 0, high = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = xs.at(t);
        if (std::abs(value - x) < kEpsilon)
            break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return ys.at(t);
}

double easeOut(double progress)
{
    return cubicBezier(0.16, 1, 0.3, 1, progress);
}

Track::Track(std::initializer_list<KeyFrame> keys, Easing easing) : m_keys(keys), m_easing(easing)
{}

double Track::at(double frame) const
{
    if (m_keys.empty())
        return 0;
    if (frame <= m_keys.front().frame)
        return m_keys.front().value;
    if (frame >= m_keys.back().frame)
        return m_keys.back().value;
    const auto next = std::upper_bound(m_keys.cbegin(), m_keys.cend(), frame,
                                       [](double f, const KeyFrame &key) { return f < key.frame; });
    const KeyFrame &to = *next;
    const KeyFrame &from = *(next - 1);
    double progress = (frame - from.frame) / (to.frame - from.frame);
    if (m_easing == Easing::Eased)
        progress = easeOut(progress);
    return from.value + (to.value - from.value) * progress;
}

} // namespace orvalo::ui
