/*
 * Opens the support e-mail or chat through the open_url command and keeps a flag saying that the
 * address was just copied. openMail() and openChat() both go through open(), which logs a failure
 * and also emits failed() with the user's text. copyMail() raises the flag; the single-shot timer
 * or reset() lowers it.
 */
#include "supportcontact.h"

#include "buildconfig.h"
#include "ui/api/apierror.h"
#include "ui/bridge/shellcommand.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcSupport, "orvalo.support")

namespace orvalo::ui {

SupportContact::SupportContact(QObject *parent) : QObject(parent)
{
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedMs);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] { setCopied(false); });
}

QString SupportContact::email() const
{
    return QString::fromUtf8(buildconfig::supportEmail);
}

QString SupportContact::chatUrl() const
{
    QString digits = QString::fromUtf8(buildconfig::supportPhone);
    // The link takes bare digits, so "+12 (34) 56-78" becomes 12345678.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("https://wa.me/") + digits;
}

void SupportContact::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}

// The strings are taken by value because the coroutine can still be suspended after its caller has
// returned. `failure` is a bare pointer, so its text must outlive the call, as string literals do.
QCoro::Task<void> SupportContact::open(QString url, const char *failure, QString userText)
{
    QPointer self(this);
    try {
        QJsonObject args;
        args.insert(QStringLiteral("url"), url);
        auto opening = invokeCommand(QStringLiteral("open_url"), args);
        co_await std::move(opening);
    } catch (...) {
        qCWarning(lcSupport).noquote() << failure << failureMessage(std::current_exception());
        // The object may have been destroyed during the await; the signal needs it, the log line
        // above does not.
        if (self)
            emit failed(userText);
    }
}

void SupportContact::openMail()
{
    open(QStringLiteral("mailto:") + email(), "Erro ao abrir o e-mail de suporte:",
         QStringLiteral("Nenhum programa de e-mail abriu o endereço. Copie-o e escreva para nós."));
}

void SupportContact::openChat()
{
    open(chatUrl(), "Erro ao abrir o suporte no WhatsApp:",
         QStringLiteral("Não foi possível abrir o navegador para o WhatsApp."));
}

void SupportContact::copyMail()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        qCWarning(lcSupport) << "Erro ao copiar o e-mail de suporte:"
                             << "no clipboard";
        return;
    }
    clipboard->setText(email());
    // A second copy within the time does not extend it.
    if (!m_copied)
        m_copiedTimer.start();
    setCopied(true);
}

void SupportContact::reset()
{
    m_copiedTimer.stop();
    setCopied(false);
}

} // namespace orvalo::ui
