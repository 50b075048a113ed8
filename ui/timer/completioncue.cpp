#include "completioncue.h"

#include "audioservice.h"
#include "notificationservice.h"

namespace orvalo::ui {

void announceTaskCompleted(AudioService *audio, NotificationService *notifications,
                           const std::function<bool()> &windowHasFocus)
{
    if (audio)
        audio->playTaskCompleted();
    if (notifications && !(windowHasFocus && windowHasFocus())) {
        // Not awaited: the change goes out at once, and the notification
        // service never fails.
        auto shown = notifications->notify(QStringLiteral("Tarefa concluída"),
                                           QStringLiteral("Mais uma fora da lista."));
        Q_UNUSED(shown);
    }
}

} // namespace orvalo::ui
