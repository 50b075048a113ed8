#pragma once

namespace orvalo::ui {

// Registers the typefaces shipped with the app (Inter for text, Orvalo
// Display, Marcellus with readable figures, for display) and makes Inter the
// application's font.
void loadBundledFonts();

} // namespace orvalo::ui
