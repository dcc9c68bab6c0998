#include "support/clipboard_tools.hpp"

#include "support/child_process.hpp"
#include "support/probe_app.hpp"

namespace hashgen::test_support {

bool offer_on_clipboard(const XvfbSession& x, const std::filesystem::path& file,
                        const std::string& target) {
    // xclip stays in the background to serve the clipboard; its first process
    // returns once it owns it. Its output goes nowhere, so nothing waits on it.
    ChildProcess xclip({"xclip", "-selection", "clipboard", "-t", target, "-i", file.string()},
                       x.environment());
    const auto status = xclip.wait_for_exit(kWindowTimeout);
    return status && status->exited && status->code == 0;
}

std::optional<std::string> clipboard_text(const XvfbSession& x) {
    const CommandResult result = run_command(
        {"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, x.environment());
    if (!result.status.exited || result.status.code != 0) {
        return std::nullopt;
    }
    return result.output;
}

}  // namespace hashgen::test_support
