/*
 * Checks how a selected file's path becomes display text and what select_file changes in AppState.
 * The parameterised cases fix the name rules: only the final component is shown, spaces, newlines
 * and valid UTF-8 pass through, invalid bytes are replaced, and a path ending in the root, a dot
 * or a dot-dot component, or an empty path, shows nothing. The select_file test shows that the
 * stored path keeps its raw bytes and only the status text is converted.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/file_selection.hpp"

namespace hashgen {
namespace {

// name becomes the test's suffix through the lambda below, so it has to be unique and made only of
// letters, digits and underscores.
struct NameCase {
    const char* name;
    std::string path;
    std::string shown;
};

class FileNameText : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameText, ShowsTheLastOrdinaryComponent) {
    EXPECT_EQ(file_name_text(GetParam().path), GetParam().shown);
}

// Each invalid byte gets its own three-byte replacement, so two bad bytes give six bytes, while a
// truncated sequence gets only one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameText,
    testing::Values(
        NameCase{"plain", "/home/user/big.iso", "big.iso"},
        NameCase{"relative", "big.iso", "big.iso"},
        NameCase{"spaces_and_newline", "/tmp/a b\nc.txt", "a b\nc.txt"},
        NameCase{"utf8_kept", "/tmp/r\xc3\xa9sum\xc3\xa9.pdf", "r\xc3\xa9sum\xc3\xa9.pdf"},
        NameCase{"invalid_bytes_replaced", "/tmp/bad\xff\xfe.bin",
                 "bad\xef\xbf\xbd\xef\xbf\xbd.bin"},
        NameCase{"truncated_sequence_replaced_once", "/tmp/x\xe2\x82.bin", "x\xef\xbf\xbd.bin"},
        NameCase{"root", "/", ""}, NameCase{"dot", "/tmp/.", ""},
        NameCase{"dot_dot", "/tmp/..", ""}, NameCase{"empty", "", ""}),
    [](const testing::TestParamInfo<NameCase>& param_info) { return param_info.param.name; });

TEST(SelectFile, KeepsFullNativePathAndClearsOutputAndError) {
    AppState state;
    state.output_text = "old digest";
    state.error_message = "old error";
    state.compare_result = false;
    state.expected_hash = "abc";
    state.last_hash_duration = std::chrono::seconds(3);
    // The lone invalid byte makes the raw path and its display text differ, so the test can tell
    // which one each field keeps.
    const std::filesystem::path path = "/data/bad\xff.iso";

    select_file(state, path);

    EXPECT_EQ(state.selected_file, path);
    EXPECT_EQ(state.selected_file->native(), "/data/bad\xff.iso");
    EXPECT_FALSE(state.error_message.has_value());
    EXPECT_EQ(state.output_text, "");
    EXPECT_EQ(state.status_message, "Selected file: bad\xef\xbf\xbd.iso");
    // Nothing else moves: the compare verdict, expected text and last duration stay.
    EXPECT_EQ(state.compare_result, false);
    EXPECT_EQ(state.expected_hash, "abc");
    EXPECT_TRUE(state.last_hash_duration.has_value());
}

}  // namespace
}  // namespace hashgen
