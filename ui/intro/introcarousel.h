#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

class WindowServices;

// The introduction's slides in order, and the one shown.
class IntroSlides : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    // The animated scene of a slide.
    enum class Scene { ViewSwitch, PlayTimer };
    Q_ENUM(Scene)

private:
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QString key READ key NOTIFY indexChanged)
    Q_PROPERTY(Scene scene READ scene NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString body READ body NOTIFY indexChanged)
    Q_PROPERTY(bool last READ last NOTIFY indexChanged)
public:
    struct Slide
    {
        QString key;
        Scene scene;
        QString title;
        QString body;
    };
    static const QList<Slide> &slides();

    using QObject::QObject;

    int index() const { return m_index; }
    int count() const { return static_cast<int>(slides().size()); }
    QString key() const { return slides().at(m_index).key; }
    Scene scene() const { return slides().at(m_index).scene; }
    QString title() const { return slides().at(m_index).title; }
    QString body() const { return slides().at(m_index).body; }
    bool last() const { return m_index == count() - 1; }

    // Moves by `step` slides, staying within the first and the last.
    Q_INVOKABLE void move(int step);

signals:
    void indexChanged();

private:
    int m_index = 0;
};

// Whether the introduction is on screen: by itself once per user, the first
// time an onboarded user's calendar page shows, and again on request. The
// seen marker in the local settings store tells a user who has finished or
// skipped it. It reads that store from the window that makes it.
class IntroCarouselGate : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The signed-in user's id, empty while no profile is held.
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // Whether that profile has completed the onboarding.
    Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    static inline const QString kSeenKeyPrefix = QStringLiteral("intro_carousel_seen_v1:");
    static QString seenKey(const QString &userId) { return kSeenKeyPrefix + userId; }
    // Whether the carousel shows by itself, given the profile and the
    // user's seen marker.
    static bool showsByItself(const QString &userId, bool onboarded,
                              const std::optional<QString> &marker);

    // Made by QML, which hands over the window in classBegin().
    using QObject::QObject;
    explicit IntroCarouselGate(WindowServices &window, QObject *parent = nullptr)
        : QObject(parent), m_window(&window)
    {}

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);
    bool onboarded() const { return m_onboarded; }
    void setOnboarded(bool onboarded);
    bool shown() const { return m_shown; }

    // "Rever apresentação": shows it whatever the marker says.
    Q_INVOKABLE void replay();
    // The carousel is done (finished or skipped): hides it and marks the
    // user as having seen it.
    Q_INVOKABLE void finish();

    void classBegin() override;
    void componentComplete() override;

signals:
    void userIdChanged();
    void onboardedChanged();
    void shownChanged();

private:
    void evaluate();
    void setShown(bool shown);

    WindowServices *m_window = nullptr;
    QString m_userId;
    bool m_onboarded = false;
    bool m_shown = false;
    bool m_complete = false;
};

} // namespace orvalo::ui
