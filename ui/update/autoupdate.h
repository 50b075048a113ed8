#pragma once

#include "platform/updatefacility.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

// The whole percent of a download shown to the user: `received` out of
// `total` rounded to the nearest, or -1 when the total is unknown (0).
int downloadProgress(qint64 received, qint64 total);

// The update flow of the main window and the state its notice shows: one
// check when the window's interface starts; a newer release is downloaded,
// installed and restarted into at once. The task window's copy never checks.
class AutoUpdate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("One per window, made by the window's context")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    // Whole percent, or -1 while the size is unknown.
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // Whether the notice is on screen: not idle, not dismissed.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The notice's two lines.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(int pulseMs READ pulseMs CONSTANT)
public:
    enum class State { Idle, Downloading, Ready, Error };
    Q_ENUM(State)

    // Starts the flow (useAutoUpdate) when both facilities are given.
    AutoUpdate(platform::UpdateFacility *updates, platform::ProcessFacility *process,
               QObject *parent = nullptr);
    ~AutoUpdate() override;

    static AutoUpdate *create(QQmlEngine *qml, QJSEngine *);

    State state() const { return m_state; }
    QString version() const { return m_version; }
    int progress() const { return m_progress; }
    QString message() const { return m_message; }
    bool shown() const { return m_state != State::Idle && !m_dismissed; }
    QString title() const;
    QString detail() const;

    // Hides the notice for the rest of the page's life; only the error
    // notice can be dismissed.
    Q_INVOKABLE void dismiss();
    // The unknown-size bar's opacity `elapsedMs` into its 1.4 s pulse: from
    // full down to half and back.
    Q_INVOKABLE static double pulseOpacity(int elapsedMs);
    static constexpr int kPulseMs = 1400;
    static int pulseMs() { return kPulseMs; }

    void setDownloading(const QString &version, int progress);
    void setReady(const QString &version);
    void setError(const QString &message);

signals:
    void stateChanged();
    void versionChanged();
    void progressChanged();
    void messageChanged();
    void shownChanged();
    void titleChanged();
    void detailChanged();

private:
    void set(State state, const QString &version, int progress, const QString &message);

    State m_state = State::Idle;
    QString m_version;
    int m_progress = 0;
    QString m_message;
    bool m_dismissed = false;
};

// The flow itself, step for step: check; download and install with the
// notice following the progress events; restart. Stops quietly once
// `notice` is gone (the window's interface was torn down); a download
// already started goes on, but no restart follows.
QCoro::Task<> useAutoUpdate(QPointer<AutoUpdate> notice, platform::UpdateFacility &updates,
                            platform::ProcessFacility &process);

} // namespace orvalo::ui
