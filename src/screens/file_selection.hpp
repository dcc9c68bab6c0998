#pragma once

#include <filesystem>
#include <string>

#include "app/app_state.hpp"

namespace hashgen {

// The path's last component as display text, when it is an ordinary name;
// invalid UTF-8 sequences become U+FFFD. Empty for "/", ".", ".." and the like.
std::string file_name_text(const std::filesystem::path& path);

// Takes a file picked in the dialog (or dropped on the window). A running job
// keeps hashing the path it started with.
void select_file(AppState& state, std::filesystem::path path);

}  // namespace hashgen
