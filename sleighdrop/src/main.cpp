/*
 * Selects the SDL backend, then runs SleighdropMain through the platform app runner.
 */
#include "game.h"
#include "platform/app.h"

int main(int c, char** v) {
    plat::UseSdlBackend();
    return plat::RunApp(c, v, sleigh::SleighdropMain);
}
