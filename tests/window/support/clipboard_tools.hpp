#pragma once

// The X clipboard and the PRIMARY selection seen from another program (xclip).

#include <filesystem>
#include <optional>
#include <string>

#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

// Another program takes `selection` ("CLIPBOARD" or "PRIMARY") and offers
// the file's bytes as `target` ("UTF8_STRING" for text, or a type such as
// "image/png").
bool offer_on_selection(const XvfbSession& x, const std::string& selection,
                        const std::filesystem::path& file, const std::string& target);
bool offer_on_clipboard(const XvfbSession& x, const std::filesystem::path& file,
                        const std::string& target);

// The selection's text as another program reads it; nullopt when it has none.
std::optional<std::string> selection_text(const XvfbSession& x, const std::string& selection);
std::optional<std::string> clipboard_text(const XvfbSession& x);

}  // namespace hashgen::test_support
