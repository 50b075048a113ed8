#pragma once

#include "ui/assistant/voicemodelstore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

namespace voice {
// The name a model goes by on screen: "Leve", "Intermediário", "Preciso".
QString modelLabel(const QString &id);
// The models worth offering beside `installed` (an id of `ordered`, "file"
// for a file of the user's, or empty), `ordered` running from the fastest
// to the most accurate: the next faster one, and a more accurate one, the
// default when it is, else the next. Without a model of the list: the
// default, then the next faster one.
QStringList offeredModels(const QStringList &ordered, const QString &installed,
                          const QString &defaultId);
} // namespace voice

// The settings' "Voz" section: which model is installed and what it takes,
// the faster or more accurate ones it can be swapped for, and a download
// under way with its progress.
class VoiceChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::VoiceModelStore *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(QString installedText READ installedText NOTIFY changed)
    Q_PROPERTY(QStringList offers READ offers NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    // From 0 to 1, or -1 while it cannot be told.
    Q_PROPERTY(qreal progress READ progress NOTIFY changed)
public:
    explicit VoiceChoice(QObject *parent = nullptr);

    VoiceModelStore *models() const { return m_models; }
    void setModels(VoiceModelStore *models);

    QString installedText() const;
    QStringList offers() const;
    bool busy() const;
    QString busyText() const;
    qreal progress() const;

    // "Mais rápido: Intermediário"; "Baixa 291 MB e ocupa 82 MB no disco."
    Q_INVOKABLE QString offerTitle(const QString &id) const;
    Q_INVOKABLE QString offerDetail(const QString &id) const;

signals:
    void modelsChanged();
    void changed();

private:
    QPointer<VoiceModelStore> m_models;
};

} // namespace orvalo::ui
