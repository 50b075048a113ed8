#include "fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace orvalo::ui {
namespace {

// One file per family and style: two files under one family name shadow
// each other and text silently falls back to another typeface.
constexpr const char *kFontFiles[] = {
    "Inter-Regular.otf", "Inter-Medium.otf",          "Inter-SemiBold.otf",
    "Inter-Bold.otf",    "OrvaloDisplay-Regular.ttf",
};

} // namespace

void loadBundledFonts()
{
    for (const char *file : kFontFiles) {
        // The fonts are stored uncompressed in the program, so the font
        // database reads them in place instead of keeping a copy on the heap.
        const QResource resource(QStringLiteral(":/orvalo/fonts/") + QLatin1String(file));
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
            qWarning("The bundled font %s is missing from the program's resources", file);
            continue;
        }
        const QByteArray data = QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), resource.size());
        if (QFontDatabase::addApplicationFontFromData(data) < 0)
            qWarning("Could not load the bundled font %s", file);
    }
    QFont text(QStringLiteral("Inter"));
    text.setPixelSize(15);
    QGuiApplication::setFont(text);
}

} // namespace orvalo::ui
