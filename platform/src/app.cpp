// Program start and end.
#include "platform/app.h"
#include "platform/graphics.h"
#include <cstdio>
#include <exception>
#include <filesystem>

namespace plat {

void ExitProgram(int code) { throw AppExit{code}; }

namespace {
namespace fs = std::filesystem;
std::string g_argv0;  // set by RunApp

// The running program file; argv[0] where the system does not tell it.
fs::path ProgramFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe;
    if (g_argv0.empty()) return {};
    exe = fs::absolute(g_argv0, ec);
    return ec ? fs::path() : exe;
}

// Asset paths are relative to the program's own folder.
void EnterProgramFolder() {
    const fs::path dir = ProgramFile().parent_path();
    if (dir.empty()) return;
    std::error_code ec;
    fs::current_path(dir, ec);
    if (ec) std::fprintf(stderr, "cannot enter the program folder \"%s\": %s\n", dir.c_str(), ec.message().c_str());
}
}  // namespace

std::string ProgramName() { return ProgramFile().filename().string(); }

int RunApp(int argc, char** argv, const std::function<int()>& body) {
    // The window and its renderer go while every library is still loaded, not
    // among the static destructors at exit, where a GL driver may already be gone.
    struct CloseOnExit {
        ~CloseOnExit() { EndGraphics(); }
    } close_on_exit;
    try {
        if (argc >= 1 && argv && argv[0]) g_argv0 = argv[0];
        EnterProgramFolder();
        return body ? body() : 0;
    } catch (const AppExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "error: unknown exception\n");
        return 1;
    }
}

}  // namespace plat
