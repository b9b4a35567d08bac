// Program start and end.
#include "platform/app.h"
#include "platform/graphics.h"
#include <cstdio>
#include <exception>
#include <filesystem>

namespace plat {

void ExitProgram(int code) { throw AppExit{code}; }

namespace {
std::string g_program_name;  // set by RunApp

// Asset paths are relative to the program's own folder.
void EnterProgramFolder(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        if (argc < 1 || !argv || !argv[0]) return;
        exe = fs::absolute(argv[0], ec);
        if (ec) return;
    }
    g_program_name = exe.filename().string();
    const fs::path dir = exe.parent_path();
    if (dir.empty()) return;
    fs::current_path(dir, ec);
    if (ec) std::fprintf(stderr, "cannot enter the program folder \"%s\": %s\n", dir.c_str(), ec.message().c_str());
}
}  // namespace

std::string ProgramName() {
    if (!g_program_name.empty()) return g_program_name;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

int RunApp(int argc, char** argv, const std::function<int()>& body) {
    // The window and its renderer go while every library is still loaded, not
    // among the static destructors at exit, where a GL driver may already be gone.
    struct CloseOnExit {
        ~CloseOnExit() { EndGraphics(); }
    } close_on_exit;
    try {
        EnterProgramFolder(argc, argv);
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
