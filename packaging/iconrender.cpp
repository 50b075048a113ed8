// Draws the application's icons from the logo mark the interface shows (its
// drawing and the theme's colours), for the hicolor theme:
//   orvalo-icon-render OUTPUT_DIR ICON_NAME
// writes OUTPUT_DIR/<N>x<N>/apps/ICON_NAME.png for every size desktops ask for.
#include "ui/controls/logomarkimage.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvalo-icon-render OUTPUT_DIR ICON_NAME\n");
        return 64;
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Orvalo\nLogoMark {}\n", QUrl(QStringLiteral("qrc:/icon.qml")));
    std::unique_ptr<QObject> created(component.create());
    auto *mark = qobject_cast<orvalo::ui::LogoMarkImage *>(created.get());
    if (!mark) {
        std::fprintf(stderr, "orvalo-icon-render: %s\n", qPrintable(component.errorString()));
        return 1;
    }

    // One large picture, the mark and its shadow centred with a margin,
    // scaled down for each size.
    constexpr int kCanvas = 512;
    constexpr qreal kSide = 400;
    const QImage picture = mark->picture(kSide, 1);
    QImage canvas(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawImage((kCanvas - picture.width()) / 2, (kCanvas - picture.height()) / 2,
                          picture);
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QImage icon =
            canvas.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(folder + u'/' + args[2] + ".png", "PNG")) {
            std::fprintf(stderr, "orvalo-icon-render: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
