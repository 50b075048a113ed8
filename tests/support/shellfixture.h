#pragma once

#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"

// The real shell behind the command bridge for as long as it lives: the
// session slot, a window manager (with no windows unless a test adds them)
// and the command handler.
struct ShellFixture
{
    orvalo::shell::SessionState session;
    orvalo::shell::WindowManager windows;
    orvalo::shell::CommandHandler commands{session, windows};

    ShellFixture() { orvalo::platform::CommandBridge::install(&commands); }
    ~ShellFixture() { orvalo::platform::CommandBridge::install(nullptr); }
    ShellFixture(const ShellFixture &) = delete;
    ShellFixture &operator=(const ShellFixture &) = delete;
};
