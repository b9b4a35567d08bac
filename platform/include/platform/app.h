#pragma once
// Program start and end.
#include <functional>
#include <stdexcept>
#include <string>

namespace plat {

// Thrown by ExitProgram; caught by RunApp, which returns its code.
struct AppExit {
    int code;
};

// Ends the program from anywhere in game code (unwinds to RunApp).
[[noreturn]] void ExitProgram(int code);

// Makes the folder of the program file the working directory, runs body and
// returns its result; an ExitProgram inside returns that code. Any other
// exception is reported on stderr and gives 1.
int RunApp(int argc, char** argv, const std::function<int()>& body);

// The program file's name without its folder ("frostline"): the window's
// title, as the games set none of their own. Empty when it cannot be told.
std::string ProgramName();

// Selects the SDL2 backend (defined in platform_sdl) before RunApp.
void UseSdlBackend();

}  // namespace plat
