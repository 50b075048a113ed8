#pragma once

#include <QSize>
#include <QString>
#include <array>

class QQuickWindow;

namespace orvalo::shell {

// What the shell knows of each window before it exists.
struct WindowSpec
{
    const char *label;
    const char *route;
    const char *title;
    QSize size;
    QSize minimumSize; // empty: none
    bool maximized;
    bool visible;
    bool framed;
    bool transparent;
    bool alwaysOnTop;
    bool userResizable;
    bool keptOffTaskBar;
    // A transparent window's rounded corners (its panel's), kept clean where
    // nothing composites it; 0: square.
    int cornerRadius = 0;
};

// The main window goes no smaller than every screen of the planner can be
// used at: below it the header, the dialogs and the assistant would be cut.
inline constexpr std::array<WindowSpec, 2> kWindowTable{{
    {"main", "/", "Orvalo", {800, 600}, {640, 480}, true, true, true, false, false, true, false},
    {"task-window",
     "/task-window",
     "Tarefa Ativa",
     {260, 400},
     {260, 120},
     false,
     false,
     false,
     true,
     true,
     false,
     true,
     16},
}};

// Creates the native window of `spec`, not shown yet.
QQuickWindow *createWindow(const WindowSpec &spec);
// Shows it as the table says (maximized or not; hidden windows stay hidden).
void showAtStart(QQuickWindow *window, const WindowSpec &spec);

} // namespace orvalo::shell
