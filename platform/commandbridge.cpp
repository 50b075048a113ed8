/*
 * Holds the process's one CommandBridge pointer, atomically and without owning it; instance() is
 * null until install().
 */
#include "commandbridge.h"

#include <atomic>

namespace orvalo::platform {
namespace {
std::atomic<CommandBridge *> g_bridge{nullptr};
}

void CommandBridge::install(CommandBridge *bridge)
{
    g_bridge.store(bridge);
}
CommandBridge *CommandBridge::instance()
{
    return g_bridge.load();
}

} // namespace orvalo::platform
