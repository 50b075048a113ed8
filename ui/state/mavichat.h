#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The window's in-window request "mavi:chat": any screen asks for Mavi's
// sheet, optionally with a text to send; the assistant bar answers it for
// as long as it exists. One per engine, so each window has its own.
class MaviChat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void dispatch(const QString &text = {}) { emit requested(text); }

signals:
    void requested(const QString &text);
};

} // namespace orvalo::ui
