#pragma once

#include "ui/store/calendardataprovider.h"
#include "ui/store/storelistmodel.h"

#include <QPointer>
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
class CategoryChoices : public RecordListModel<CategoryChoice, CategoryChoiceTraits>
{
    Q_OBJECT
    QML_ELEMENT
    // Named again: tools reading the type do not see through its template base.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(
        orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(
        QStringList pendingNames READ pendingNames WRITE setPendingNames NOTIFY pendingNamesChanged)
public:
    explicit CategoryChoices(QObject *parent = nullptr);

    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    QStringList pendingNames() const { return m_pending; }
    void setPendingNames(const QStringList &names);

    static QList<CategoryChoice> choices(const QList<struct Category> &categories,
                                         const QStringList &pending);

signals:
    void storeChanged();
    void pendingNamesChanged();

private:
    void rebuild();

    QPointer<CalendarDataProvider> m_store;
    QStringList m_pending;
};

} // namespace orvalo::ui
