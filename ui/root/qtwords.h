#pragma once

class QCoreApplication;

namespace orvalo::ui {

// Qt's own words on screen (the standard buttons "Abrir" and "Cancelar", the
// file dialog's labels) in Brazilian Portuguese: Qt's translation of its base
// module where the system has it, and the few words of its file dialog that
// Qt 6.4 ships untranslated.
void loadQtWords(QCoreApplication &app);

} // namespace orvalo::ui
