/*
 * Holds the introduction's slides and decides when the carousel is on screen. The gate collects
 * the profile from its properties, waits for componentComplete(), and then checks the user's seen
 * marker in the window's settings on each profile change. Opening and closing both pass through
 * setShown(), and finish() writes the marker that keeps the carousel from opening by itself again.
 */
#include "ui/intro/introcarousel.h"

#include "platform/localsettings.h"
#include "ui/state/windowservices.h"

#include <algorithm>

namespace orvalo::ui {

const QList<IntroSlides::Slide> &IntroSlides::slides()
{
    static const QList<Slide> all{
        {QStringLiteral("view-switch"), Scene::ViewSwitch,
         QStringLiteral("Alterne entre visão de Lista e calendário"),
         QStringLiteral("Os botões ficam no topo da tela, ao lado do seletor de quantos dias você "
                        "quer enxergar de uma vez.")},
        {QStringLiteral("play-timer"), Scene::PlayTimer,
         QStringLiteral("Aperte o play na tarefa para abrir o timer"),
         QStringLiteral("A janela fica por cima de tudo enquanto você executa, para o foco não "
                        "depender de lembrar dela.")},
    };
    return all;
}

void IntroSlides::move(int step)
{
    // With two slides the index stays in 0 to 1: a step of 1 from the last slide clamps back to 1
    // and emits nothing.
    const int next = std::clamp(m_index + step, 0, count() - 1);
    if (next == m_index)
        return;
    m_index = next;
    emit indexChanged();
}

bool IntroCarouselGate::showsByItself(const QString &userId, bool onboarded,
                                      const std::optional<QString> &marker)
{
    // A missing marker compares unequal to "true", so a user without one counts as not having seen
    // it.
    return onboarded && !userId.isEmpty() && marker != QStringLiteral("true");
}

void IntroCarouselGate::classBegin()
{
    // QML calls this before it sets properties and before componentComplete(), so evaluate() has
    // its window by the time it reads the settings.
    m_window = &WindowServices::of(this);
}

void IntroCarouselGate::setUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    emit userIdChanged();
    evaluate();
}

void IntroCarouselGate::setOnboarded(bool onboarded)
{
    if (m_onboarded == onboarded)
        return;
    m_onboarded = onboarded;
    emit onboardedChanged();
    evaluate();
}

void IntroCarouselGate::componentComplete()
{
    m_complete = true;
    evaluate();
}

void IntroCarouselGate::evaluate()
{
    // Judged once every property is set, and then on every change of the
    // profile; an open carousel stays open.
    if (!m_complete || m_shown)
        return;
    if (showsByItself(m_userId, m_onboarded, m_window->settings().item(seenKey(m_userId))))
        setShown(true);
}

void IntroCarouselGate::replay()
{
    setShown(true);
}

void IntroCarouselGate::finish()
{
    setShown(false);
    // Without a user there is no key to store under, so the carousel is hidden and nothing is
    // remembered.
    if (!m_userId.isEmpty())
        m_window->settings().setItem(seenKey(m_userId), QStringLiteral("true"));
}

void IntroCarouselGate::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace orvalo::ui
