#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QTimer;

namespace orvalo::ui {

// The window's short notices: at most three at a time, each gone after
// 4000 ms or when clicked.
class ToastProvider : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    enum class Kind { Error, Success };
    Q_ENUM(Kind)

    static constexpr int kLifetimeMs = 4000;
    static constexpr int kMaxShown = 3;

    // Starts above Qt::UserRole to keep clear of Qt's built-in roles.
    enum Role { IdRole = Qt::UserRole + 1, KindRole, MessageRole };

    // No default: QML would make an instance of its own rather than ask
    // create() for the window's.
    explicit ToastProvider(QObject *parent);
    static ToastProvider *create(QQmlEngine *qml, QJSEngine *js);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void showError(const QString &message);
    Q_INVOKABLE void showSuccess(const QString &message);
    Q_INVOKABLE void dismiss(int id);

private:
    struct Notice
    {
        int id;
        Kind kind;
        QString message;
        // Owned by the provider as its QObject parent; removeAt releases it early.
        QTimer *expiry;
    };

    void add(Kind kind, const QString &message);
    void removeAt(int row);

    QList<Notice> m_notices;
    // Counts up and is not reset, so a late timer cannot hit a newer notice.
    int m_nextId = 1;
};

} // namespace orvalo::ui
