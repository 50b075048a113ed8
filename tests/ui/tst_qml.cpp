#include "ui/root/windowcontext.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)

// Gives the test's engine a window context, as a window's runtime does.
class WindowSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *context =
            new orvalo::ui::WindowContext({QStringLiteral("/calendar"), {}, {}, {}}, engine);
        context->attach(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvalo_qml, WindowSetup)
#include "tst_qml.moc"
