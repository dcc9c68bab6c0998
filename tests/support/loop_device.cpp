/*
 * Wraps losetup, run with the C locale: attach takes the first free device read-only over a file,
 * and the destructor detaches it. A moved-from object holds an empty path and detaches nothing.
 */
#include "support/loop_device.hpp"

#include <utility>

#include "support/child_process.hpp"

namespace hashgen::test_support {

std::optional<LoopDevice> LoopDevice::attach(const std::filesystem::path& file) {
    const CommandResult result = run_command(
        {"losetup", "--find", "--show", "--read-only", file.string()}, c_locale_environment());
    if (!result.status.exited || result.status.code != 0 || !result.output.starts_with("/dev/")) {
        return std::nullopt;
    }
    // Only the first line of the output is kept.
    return LoopDevice(result.output.substr(0, result.output.find('\n')));
}

LoopDevice::LoopDevice(LoopDevice&& other) noexcept : path_(std::exchange(other.path_, {})) {}

LoopDevice::~LoopDevice() {
    if (!path_.empty()) {
        run_command({"losetup", "--detach", path_.string()}, c_locale_environment());
    }
}

}  // namespace hashgen::test_support
