/*
 * Prepares the heap before anything else, then runs the application.
 */
#include "platform/memoryrelief.h"
#include "shell/app/app.h"

int main(int argc, char **argv)
{
    orvalo::platform::prepareHeapForStartUp();
    return app_lib::run(argc, argv);
}
