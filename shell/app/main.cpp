/*
 * Optionally prepares the heap, then runs the application and passes its exit status on unchanged.
 */
#include "platform/memoryrelief.h"
#include "platform/speedtricks.h"
#include "shell/app/app.h"

int main(int argc, char **argv)
{
    using orvalo::platform::SpeedTrick;
    if (orvalo::platform::speedTrickOn(SpeedTrick::StartUpHeap))
        orvalo::platform::prepareHeapForStartUp();
    return app_lib::run(argc, argv);
}
