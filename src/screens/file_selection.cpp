/*
 * Turns a chosen path into display text and records it as the selected file. file_name_text takes
 * the last non-empty component and converts it through ICU. select_file stores the path and clears
 * the previous error and output.
 */
#include "screens/file_selection.hpp"

#include <unicode/unistr.h>

namespace hashgen {

namespace {

std::string lossy_utf8(const std::string& bytes) {
    // ICU substitutes U+FFFD for each maximal invalid subsequence.
    const auto length = static_cast<int32_t>(bytes.size());
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), length)).toUTF8String(text);
    return text;
}

}  // namespace

std::string file_name_text(const std::filesystem::path& path) {
    std::filesystem::path last;
    for (const auto& component : path) {
        if (!component.empty()) {  // a trailing separator yields an empty element
            last = component;
        }
    }
    // For "/" the only component is the root directory, so the result is empty; for "dir/a.txt/"
    // the trailing empty element is skipped and "a.txt" is returned.
    if (last.empty() || last == "." || last == ".." || last == path.root_name() ||
        last == path.root_directory()) {
        return {};
    }
    return lossy_utf8(last.native());
}

void select_file(AppState& state, std::filesystem::path path) {
    // The name is taken before the path is moved into the state.
    const std::string name = file_name_text(path);
    state.selected_file = std::move(path);
    state.error_message.reset();
    state.output_text.clear();
    state.status_message = "Selected file: " + name;
}

}  // namespace hashgen
