#pragma once

#include <memory>
#include <string>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace hashgen::test_support {

// A private virtual X display (1024x768x24 unless told, no TCP) with a
// private home and XDG folders, for running the program and the X tools
// against it.
class XvfbSession {
  public:
    // screen: WIDTHxHEIGHTxDEPTH; throws when Xvfb does not come up.
    explicit XvfbSession(const std::string& screen = "1024x768x24");
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::string& display() const { return display_; }
    const std::filesystem::path& home() const { return home_.path(); }
    // The environment for programs on this display.
    const test_support::Environment& environment() const { return environment_; }
    // The same without DISPLAY: a program started with it finds no display.
    test_support::Environment environment_without_display() const;

  private:
    test_support::TempDir home_;
    std::unique_ptr<test_support::ChildProcess> server_;
    std::string display_;
    test_support::Environment environment_;
};

}  // namespace hashgen::test_support
