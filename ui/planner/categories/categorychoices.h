#pragma once

#include "ui/store/calendardataprovider.h"
#include "ui/store/storelistmodel.h"

#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

// One row of a category picker: a category of the store, or a name that
// drafts use and that is no category yet.
struct CategoryChoice
{
    QString id; // empty for a pending name
    QString name;
    std::optional<QString> color;
    bool isDefault = false;

    bool pending() const { return id.isEmpty(); }
};

struct CategoryChoiceTraits
{
    static QString key(const CategoryChoice &choice)
    {
        return choice.pending() ? QStringLiteral("+") + choice.name : choice.id;
    }
    static QHash<int, QByteArray> roleNames();
    static QVariant value(const CategoryChoice &choice, int role);
};

// The rows of a category picker: every category in the store's order, then
// each pending name that matches no category regardless of letter case.
// It follows its window's store from when it is made.
class CategoryChoices : public RecordListModel<CategoryChoice, CategoryChoiceTraits>,
                        public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Named again: tools reading the type do not see through its template base.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(
        QStringList pendingNames READ pendingNames WRITE setPendingNames NOTIFY pendingNamesChanged)
public:
    // Made by QML, which hands over the window in classBegin().
    explicit CategoryChoices(QObject *parent = nullptr);
    explicit CategoryChoices(CalendarDataProvider &store, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}
    QStringList pendingNames() const { return m_pending; }
    void setPendingNames(const QStringList &names);

    static QList<CategoryChoice> choices(const QList<struct Category> &categories,
                                         const QStringList &pending);

signals:
    void pendingNamesChanged();

private:
    void follow(CalendarDataProvider &store);
    void rebuild();

    CalendarDataProvider *m_store = nullptr;
    QStringList m_pending;
};

} // namespace orvalo::ui
