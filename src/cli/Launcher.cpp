// glimmora-cli's program: a plain render runs here without Qt (LightRender.cpp); every other
// command line goes to the command module (CliModule.h), which the program carries inside
// itself, so the program stays one file wherever it is installed. The module is loaded from
// its file beside the program when that holds the same bytes, else from memory.
#include "cli/LightRender.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The command module's bytes (CommandModule.cpp).
extern "C" const unsigned char GlimCliModuleStart[];
extern "C" const unsigned char GlimCliModuleEnd[];

namespace {

size_t ModuleSize()
{
    return size_t(GlimCliModuleEnd - GlimCliModuleStart);
}

// The module's file beside the program (the build folder has one) when it holds exactly the
// carried bytes; empty otherwise.
std::string ModuleBeside()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, size_t(length));
    path = path.substr(0, path.rfind('/') + 1) + "glimmora-cli-commands.so";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    bool same = false;
    if (fstat(fd, &st) == 0 && size_t(st.st_size) == ModuleSize()) {
        void* bytes = mmap(nullptr, ModuleSize(), PROT_READ, MAP_PRIVATE, fd, 0);
        if (bytes != MAP_FAILED) {
            same = std::memcmp(bytes, GlimCliModuleStart, ModuleSize()) == 0;
            munmap(bytes, ModuleSize());
        }
    }
    close(fd);
    return same ? path : std::string();
}

// An anonymous file holding the carried module; its /proc path, or empty with Error set.
std::string ModuleInMemory(std::string& error)
{
    const int fd = memfd_create("glimmora-cli-commands", MFD_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    // A file-size limit fails the write instead of ending the program.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    for (size_t done = 0; done < ModuleSize();) {
        const ssize_t n = write(fd, GlimCliModuleStart + done, ModuleSize() - done);
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : ENOSPC);
            break;
        }
        done += size_t(n);
    }
    sigaction(SIGXFSZ, &before, nullptr);
    if (!error.empty()) {
        close(fd);
        return {};
    }
    // The file stays open: debuggers and the sanitizers read the module's symbols from it.
    return "/proc/self/fd/" + std::to_string(fd);
}

// Loads the module and runs the command line in it.
int RunInModule(int argc, char** argv)
{
    std::string error;
    std::string path = ModuleBeside();
    if (path.empty())
        path = ModuleInMemory(error);
    void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using TMain = int (*)(int, char**);
    const auto run = module ? reinterpret_cast<TMain>(dlsym(module, "GlimCliMain")) : nullptr;
    if (!run) {
        if (error.empty())
            error = dlerror();
        std::fprintf(stderr, "glimmora-cli: cannot load its commands: %s\n", error.c_str());
        return 1;
    }
    return run(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0 && LightRender(argc - 2, argv + 2, exitCode))
        return exitCode;
    return RunInModule(argc, argv);
}
