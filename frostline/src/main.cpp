// The program Frostline.
#include "game.h"

int main(int argc, char** argv) {
    plat::UseSdlBackend();
    return plat::RunApp(argc, argv, frost::FrostlineMain);
}
