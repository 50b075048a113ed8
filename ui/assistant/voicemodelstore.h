#pragma once

#include "platform/download.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

namespace voice {
// A size as the user reads it: "968 MB", "1,2 GB".
QString sizeText(qint64 bytes);
} // namespace voice

// The speech models of this user: which one is installed and its size, the
// ones that can be downloaded from the hub (converted here into the engine's
// form), a model file of the user's own, and removal. The settings' "Voz"
// section and the microphone's first press bind to it; the embedded service
// reads what it installs (speech/voicemodels.h says where).
//
// A download resumes where the last one stopped (also after a restart), is
// verified by the hashes the hub publishes, and nothing takes the installed
// model's place before it is whole and checked. Failures are one Portuguese
// sentence in `errorMessage`; the installed model stays as it was.
//
// One per window, made the first time QML asks for it: a window that never
// offers voice never makes one.
class VoiceModelStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    // Whether voice notes need a model of this store: the app's own service
    // transcribes them here. A remote service or another backend needs none.
    Q_PROPERTY(bool needed READ needed CONSTANT)
    Q_PROPERTY(QString installedModel READ installedModel NOTIFY installedChanged)
    Q_PROPERTY(qint64 installedBytes READ installedBytes NOTIFY installedChanged)
    Q_PROPERTY(bool hasModel READ hasModel NOTIFY installedChanged)
    Q_PROPERTY(QStringList models READ models CONSTANT)
    Q_PROPERTY(QString defaultModel READ defaultModel CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString busyModel READ busyModel NOTIFY stateChanged)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
public:
    enum class State {
        Idle,
        // The published files are coming.
        Downloading,
        // They are turned into the engine's model.
        Preparing,
        // A file of the user's is checked and copied in.
        Installing,
    };
    Q_ENUM(State)

    static inline const QString kNoModelMessage =
        QStringLiteral("Nenhum modelo de voz está instalado. Baixe um para falar com a Mavi.");
    static inline const QString kNetworkMessage = QStringLiteral(
        "Não foi possível baixar o modelo de voz. Verifique a conexão e tente de novo.");
    static inline const QString kInterruptedMessage =
        QStringLiteral("O download do modelo de voz foi interrompido. Tente de novo para "
                       "continuar de onde parou.");
    static inline const QString kRefusedMessage =
        QStringLiteral("O modelo de voz não está disponível para download agora.");
    static inline const QString kDamagedDownloadMessage =
        QStringLiteral("O modelo de voz baixado veio corrompido. Tente baixar de novo.");
    static inline const QString kDiskFullMessage =
        QStringLiteral("Não há espaço livre suficiente no disco para o modelo de voz.");
    static inline const QString kDiskMessage =
        QStringLiteral("Não foi possível gravar o modelo de voz no disco.");
    static inline const QString kPrepareMessage =
        QStringLiteral("Não foi possível preparar o modelo de voz. Tente baixar de novo.");
    static inline const QString kNotAModelMessage =
        QStringLiteral("O arquivo escolhido não é um modelo de voz válido.");
    static inline const QString kEngineMessage =
        QStringLiteral("A transcrição de voz não funciona neste computador.");

    // In `dataDirectory` (the user's data folder when empty).
    explicit VoiceModelStore(QObject *parent = nullptr);
    VoiceModelStore(const QString &dataDirectory, QObject *parent = nullptr);
    ~VoiceModelStore() override;
    static VoiceModelStore *create(QQmlEngine *qml, QJSEngine *js);

    // Where the hub is ("https://huggingface.co"; ORVALO_MODEL_HUB in the
    // environment, or tests, may name another).
    void setHub(const QUrl &hub) { m_hub = hub; }
    // Tests say so themselves; the app asks config::transcribesOnThisMachine().
    void setNeeded(bool needed) { m_needed = needed; }
    // The model offered first; tests name a small one their hub serves.
    void setDefaultModel(const QString &model) { m_defaultModel = model; }

    bool needed() const { return m_needed; }

    QString installedModel() const { return m_installedModel; }
    qint64 installedBytes() const { return m_installedBytes; }
    bool hasModel() const { return !m_installedModel.isEmpty(); }
    QStringList models() const;
    QString defaultModel() const;
    State state() const { return m_state; }
    QString busyModel() const { return m_busyModel; }
    qint64 receivedBytes() const { return m_received; }
    qint64 totalBytes() const { return m_total; }
    qreal progress() const { return m_total > 0 ? qreal(m_received) / qreal(m_total) : 0; }
    QString errorMessage() const { return m_error; }

    // What `model` costs: bytes to download, and kept once installed.
    Q_INVOKABLE qint64 downloadBytes(const QString &model) const;
    Q_INVOKABLE qint64 modelBytes(const QString &model) const;

    // Downloads and installs one of models(); replaces the installed one once
    // it is ready.
    Q_INVOKABLE void download(const QString &model);
    // Stops a download (what arrived is kept for the next try) or a preparation.
    Q_INVOKABLE void cancel();
    // Installs a model file the user chose (the engine's format).
    Q_INVOKABLE void installFile(const QUrl &file);
    Q_INVOKABLE void remove();

signals:
    void installedChanged();
    void stateChanged();
    void progressChanged();
    void errorMessageChanged();
    // A download or installation ended with the model in place.
    void installed();
    void failed(const QString &message);

private:
    struct PublishedFile
    {
        QString name;
        QByteArray sha256;
        QByteArray gitSha1;
        qint64 size = 0;
    };
    void readInstalled();
    void setState(State state, const QString &model = {});
    void setError(const QString &message);
    void fail(const QString &message);
    void listFiles();
    void downloadNext();
    void prepare();
    void place(const QString &ready, const QString &model);
    QString folderOf(const QString &model) const;

    QString m_dataDirectory;
    QUrl m_hub;
    bool m_needed = false;
    QString m_defaultModel;
    QNetworkAccessManager m_network;
    std::unique_ptr<platform::Download> m_download;
    QPointer<QNetworkReply> m_listing;
    QList<PublishedFile> m_files;
    qsizetype m_nextFile = 0;
    qint64 m_doneBytes = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;

    QString m_installedModel;
    qint64 m_installedBytes = 0;
    State m_state = State::Idle;
    QString m_busyModel;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_error;
};

} // namespace orvalo::ui
