#include "shell/app/app.h"

int main(int argc, char **argv)
{
    return app_lib::run(argc, argv);
}
