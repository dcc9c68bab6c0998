#pragma once

#include <filesystem>
#include <optional>

namespace hashgen::test_support {

// A read-only loop device over a file (losetup; needs root), detached on
// destruction.
class LoopDevice {
  public:
    // nullopt when no loop device can be attached here.
    static std::optional<LoopDevice> attach(const std::filesystem::path& file);
    ~LoopDevice();
    LoopDevice(LoopDevice&& other) noexcept;
    LoopDevice& operator=(LoopDevice&&) = delete;
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit LoopDevice(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// What to say when a test needs a loop device and none can be attached.
inline constexpr const char* kNoLoopDevice =
    "no loop device can be attached here (losetup needs root and /dev/loop-control)";

}  // namespace hashgen::test_support
