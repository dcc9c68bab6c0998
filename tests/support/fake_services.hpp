#pragma once

// Scriptable stand-ins for the system clipboard and the file-open dialog.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.hpp"

namespace hashgen::test_support {

// Behaves like a clipboard (a put is what the next get returns) and records
// every put; PRIMARY likewise. Set refuse_puts to make puts fail; contents = nullopt is a
// clipboard that holds no text.
class FakeClipboard : public Clipboard {
  public:
    bool put_text(std::string_view text) override {
        puts.emplace_back(text);
        if (refuse_puts) {
            return false;
        }
        contents = std::string(text);
        return true;
    }
    std::optional<std::string> get_text() override {
        ++gets;
        return contents;
    }
    // PRIMARY, as X keeps it: an empty put gives it up (nothing selected).
    bool put_primary(std::string_view text) override {
        primary_puts.emplace_back(text);
        if (text.empty()) {
            primary.reset();
        } else {
            primary = std::string(text);
        }
        return true;
    }
    std::optional<std::string> get_primary() override { return primary; }

    std::optional<std::string> contents;
    std::optional<std::string> primary;
    std::vector<std::string> primary_puts;  // every PRIMARY offered, "" when given up
    std::vector<std::string> puts;          // every text offered, also refused ones
    bool refuse_puts = false;
    int gets = 0;
};

// Answers each open_file() with the next queued answer (nullopt = the user
// cancelled); with nothing queued the user cancels.
class FakeFileDialog : public FileDialog {
  public:
    std::optional<std::filesystem::path> open_file() override {
        ++opened;
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::filesystem::path> answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::filesystem::path>> answers;
    int opened = 0;
};

}  // namespace hashgen::test_support
