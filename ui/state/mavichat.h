#pragma once

#include "ui/bridge/eventservice.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

// The window's in-window request "mavi:chat": any screen asks for Mavi's
// sheet, optionally with a text to send; the assistant bar answers it for
// as long as it exists. It travels as the window's event, so C++ screens
// and QML ones ask the same way.
class MaviChat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    explicit MaviChat(EventService *events, QObject *parent = nullptr)
        : QObject(parent), m_events(events)
    {
        if (events)
            connect(events, &EventService::windowEvent, this,
                    [this](const QString &name, const QJsonObject &detail) {
                        if (name == kMaviChat)
                            emit requested(detail.value(QStringLiteral("text")).toString());
                    });
    }
    static MaviChat *create(QQmlEngine *qml, QJSEngine *js);

    Q_INVOKABLE void dispatch(const QString &text = {})
    {
        if (!m_events) {
            emit requested(text);
            return;
        }
        QJsonObject detail;
        if (!text.isEmpty())
            detail.insert(QStringLiteral("text"), text);
        m_events->dispatchInWindow(kMaviChat, detail);
    }

signals:
    void requested(const QString &text);

private:
    QPointer<EventService> m_events;
};

} // namespace orvalo::ui
