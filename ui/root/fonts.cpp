#include "fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace orvalo::ui {

void loadBundledFonts()
{
    const QDir fonts(QStringLiteral(":/orvalo/fonts"));
    const QStringList files = fonts.entryList({"*.otf", "*.woff"}, QDir::Files);
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0)
            qWarning("Could not load the bundled font %s", qPrintable(file));
    }
    if (files.isEmpty())
        qWarning("The bundled fonts are missing from the program's resources");
    QFont text(QStringLiteral("Inter"));
    text.setPixelSize(15);
    QGuiApplication::setFont(text);
}

} // namespace orvalo::ui
