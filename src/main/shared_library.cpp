/*
 * Wraps dlopen handles in a move-only owner that closes its handle on destruction and before
 * taking over another in move assignment. It also finds the running executable's folder through
 * the /proc link of its own process.
 */
#include "main/shared_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace hashgen {

std::variant<SharedLibrary, std::string> SharedLibrary::open(const std::filesystem::path& path) {
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here with the loader's
    // message rather than at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* error = dlerror();
        return std::string(error != nullptr ? error : "unknown loader error");
    }
    return SharedLibrary(handle);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
        // The moved-from object is left with a null handle, so its destructor closes nothing.
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::filesystem::path executable_folder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty path when the link cannot be read.
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace hashgen
