#pragma once

namespace app_lib {

// Assembles the application and runs its event loop until it ends; answers
// the process's exit status (101 when it cannot start).
int run(int argc, char **argv);

} // namespace app_lib
