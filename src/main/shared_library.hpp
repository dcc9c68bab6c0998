#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace hashgen {

// A shared object loaded with dlopen, closed with its owner. Loaded with
// RTLD_NODELETE: libraries such as GTK cannot be unloaded safely, so closing
// only gives up the handle.
class SharedLibrary {
  public:
    // The library, or the loader's error text.
    static std::variant<SharedLibrary, std::string> open(const std::filesystem::path& path);

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // The address of an exported symbol, or nullptr.
    void* symbol(const char* name) const;

  private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// The folder of the running executable.
std::filesystem::path executable_folder();

}  // namespace hashgen
