#include "support/clipboard_tools.hpp"

#include <algorithm>
#include <cctype>

#include "support/child_process.hpp"
#include "support/probe_app.hpp"
#include "support/selection_stubs.hpp"
#include "support/wait_until.hpp"

namespace hashgen::test_support {

namespace {

// xclip names the selections in lower case.
std::string xclip_name(std::string selection) {
    std::transform(selection.begin(), selection.end(), selection.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return selection;
}

}  // namespace

bool offer_on_selection(const XvfbSession& x, const std::string& selection,
                        const std::filesystem::path& file, const std::string& target) {
    // xclip stays in the background to serve the selection: its first process
    // returns at once, the one it leaves behind takes the selection soon
    // after. Its output goes nowhere, so nothing waits on it.
    const unsigned long before = selection_owner(x.display(), selection);
    ChildProcess xclip(
        {"xclip", "-selection", xclip_name(selection), "-t", target, "-i", file.string()},
        x.environment());
    const auto status = xclip.wait_for_exit(kWindowTimeout);
    if (!status || !status->exited || status->code != 0) {
        return false;
    }
    return wait_until(
        [&] {
            const unsigned long owner = selection_owner(x.display(), selection);
            return owner != 0 && owner != before;
        },
        kWindowTimeout);
}

bool offer_on_clipboard(const XvfbSession& x, const std::filesystem::path& file,
                        const std::string& target) {
    return offer_on_selection(x, "CLIPBOARD", file, target);
}

std::optional<std::string> selection_text(const XvfbSession& x, const std::string& selection) {
    const CommandResult result = run_command(
        {"xclip", "-selection", xclip_name(selection), "-t", "UTF8_STRING", "-o"}, x.environment());
    if (!result.status.exited || result.status.code != 0) {
        return std::nullopt;
    }
    return result.output;
}

std::optional<std::string> clipboard_text(const XvfbSession& x) {
    return selection_text(x, "CLIPBOARD");
}

}  // namespace hashgen::test_support
