// The file dialog module as the program loads it: from the folder the
// program looks in, with the interface the program calls.

#include "main/file_dialog_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "main/shared_library.hpp"

namespace hashgen {
namespace {

std::filesystem::path module_beside_program() {
    return std::filesystem::path(HASHGEN_PROGRAM_DIR) / HASHGEN_FILE_DIALOG_MODULE_DIR /
           HASHGEN_FILE_DIALOG_MODULE_NAME;
}

template <typename Function>
Function find(const SharedLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.symbol(name));
}

TEST(FileDialogModule, LoadsFromBesideTheProgramAndExportsItsInterface) {
    auto opened = SharedLibrary::open(module_beside_program());
    ASSERT_TRUE(std::holds_alternative<SharedLibrary>(opened))
        << module_beside_program() << ": " << std::get<std::string>(opened);
    const auto& library = std::get<SharedLibrary>(opened);
    EXPECT_NE(find<HashgenFileDialogStartFn>(library, "hashgen_file_dialog_start"), nullptr);
    EXPECT_NE(find<HashgenFileDialogFreeFn>(library, "hashgen_file_dialog_free"), nullptr);
    EXPECT_NE(find<HashgenFileDialogStopFn>(library, "hashgen_file_dialog_stop"), nullptr);
    const auto run = find<HashgenFileDialogRunFn>(library, "hashgen_file_dialog_run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run(nullptr, 0), nullptr);  // no session: nothing shown, nothing chosen
}

TEST(FileDialogModule, GtkThatCannotStartIsReportedNotFatal) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    auto opened = SharedLibrary::open(module_beside_program());
    ASSERT_TRUE(std::holds_alternative<SharedLibrary>(opened));
    const auto& library = std::get<SharedLibrary>(opened);
    const auto start = find<HashgenFileDialogStartFn>(library, "hashgen_file_dialog_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start(), nullptr);
}

TEST(SharedLibrary, MissingFileGivesTheLoaderErrorNamingIt) {
    const std::filesystem::path missing = "/nonexistent/hash-generator/file-dialog-gtk3.so";
    const auto opened = SharedLibrary::open(missing);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_NE(std::get<std::string>(opened).find(missing.string()), std::string::npos)
        << std::get<std::string>(opened);
}

}  // namespace
}  // namespace hashgen
