/*
 * Points fontconfig at a folder of the test's choosing for the object's life. The constructor
 * writes the configuration into a TempDir and sets FONTCONFIG_FILE, add copies fonts in, and the
 * destructor puts back the earlier value or unsets it.
 */
#pragma once

// A fontconfig of the test's own: FONTCONFIG_FILE names a configuration that
// lists only the fonts copied into a temporary folder. Fontconfig reads it
// when a SystemFonts first searches.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace hashgen::test_support {

class PrivateFontConfig {
  public:
    explicit PrivateFontConfig(const std::string& extra_rules = "") {
        std::filesystem::create_directory(fonts());
        // The fonts folder is the only dir, and the cache goes inside the TempDir; extra_rules go
        // in just before the closing tag.
        dir_.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + fonts().string() +
                                     "</dir>\n<cachedir>" + (dir_ / "cache").string() +
                                     "</cachedir>\n" + extra_rules + "</fontconfig>\n");
        // Copied, because a later setenv may invalidate the pointer getenv returned.
        if (const char* before = std::getenv("FONTCONFIG_FILE")) {
            before_ = before;
        }
        ::setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    }
    ~PrivateFontConfig() {
        if (before_) {
            ::setenv("FONTCONFIG_FILE", before_->c_str(), 1);
        } else {
            ::unsetenv("FONTCONFIG_FILE");
        }
    }
    PrivateFontConfig(const PrivateFontConfig&) = delete;
    PrivateFontConfig& operator=(const PrivateFontConfig&) = delete;

    std::filesystem::path fonts() const { return dir_ / "fonts"; }
    std::filesystem::path add(const std::filesystem::path& font, const std::string& name) const {
        EXPECT_TRUE(std::filesystem::exists(font)) << font << " (scripts/install-deps.sh)";
        // copy_file throws when that name is already in the folder, so each name can be added
        // once.
        std::filesystem::copy_file(font, fonts() / name);
        return fonts() / name;
    }

  private:
    TempDir dir_;
    std::optional<std::string> before_;
};

}  // namespace hashgen::test_support
