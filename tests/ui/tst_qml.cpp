#include "ui/root/windowcontext.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(OrvaloPlugin)
Q_IMPORT_QML_PLUGIN(OrvaloStylePlugin)

// Gives the test's engine a window context, as a window's runtime does,
// with the local settings store in a folder of the run's own.
class WindowSetup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_data;

public slots:
    void applicationAvailable() { qputenv("XDG_DATA_HOME", m_data.path().toUtf8()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *context =
            new orvalo::ui::WindowContext({QStringLiteral("/calendar"), {}, {}, {}}, engine);
        context->attach(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvalo_qml, WindowSetup)
#include "tst_qml.moc"
