#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

// The makers' support: the e-mail address to write to or copy, and the
// WhatsApp chat. Failures are only logged.
class SupportContact : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
public:
    static constexpr int kCopiedMs = 2000;

    explicit SupportContact(QObject *parent = nullptr);

    QString email() const;
    // The click-to-chat link of the configured number.
    QString chatUrl() const;
    bool copied() const { return m_copied; }

    Q_INVOKABLE void openMail();
    Q_INVOKABLE void copyMail();
    Q_INVOKABLE void openChat();
    // Closing the section forgets the copy.
    Q_INVOKABLE void reset();

    QCoro::Task<void> open(QString url, const char *failure, QString userText);

signals:
    void copiedChanged();
    // A link nothing on this computer could open, in the user's words.
    void failed(const QString &message);

private:
    void setCopied(bool copied);

    bool m_copied = false;
    QTimer m_copiedTimer;
};

} // namespace orvalo::ui
