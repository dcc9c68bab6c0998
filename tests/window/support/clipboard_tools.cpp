#include "support/clipboard_tools.hpp"

#include "support/child_process.hpp"
#include "support/probe_app.hpp"
#include "support/selection_stubs.hpp"
#include "support/wait_until.hpp"

namespace hashgen::test_support {

bool offer_on_clipboard(const XvfbSession& x, const std::filesystem::path& file,
                        const std::string& target) {
    // xclip stays in the background to serve the clipboard: its first process
    // returns at once, the one it leaves behind takes the clipboard soon
    // after. Its output goes nowhere, so nothing waits on it.
    const unsigned long before = selection_owner(x.display(), "CLIPBOARD");
    ChildProcess xclip({"xclip", "-selection", "clipboard", "-t", target, "-i", file.string()},
                       x.environment());
    const auto status = xclip.wait_for_exit(kWindowTimeout);
    if (!status || !status->exited || status->code != 0) {
        return false;
    }
    return wait_until(
        [&] {
            const unsigned long owner = selection_owner(x.display(), "CLIPBOARD");
            return owner != 0 && owner != before;
        },
        kWindowTimeout);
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
