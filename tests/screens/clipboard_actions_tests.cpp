/*
 * Runs the clipboard actions against FakeClipboard, which records each text put, counts gets, and
 * can refuse puts or hold no text. Copying sends the text byte for byte and sets the status only
 * when the put succeeds. Empty text never reaches the clipboard. Pasting replaces the whole input,
 * even with empty text, and leaves the output and the compare verdict as they were. A clipboard
 * without text leaves everything unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/clipboard_actions.hpp"
#include "support/fake_services.hpp"

namespace hashgen {
namespace {

using test_support::FakeClipboard;

TEST(CopyToClipboard, PutsTheTextUnchangedAndReports) {
    AppState state;
    FakeClipboard clipboard;
    state.input_text = "  line one\nzwei é \n";
    state.output_text = "abc123";

    copy_input_to_clipboard(state, clipboard);
    EXPECT_EQ(state.status_message, "Copied input to clipboard");
    copy_output_to_clipboard(state, clipboard);
    EXPECT_EQ(state.status_message, "Copied output to clipboard");

    // puts keeps the calls in order. The leading spaces, inner newline and "é" must arrive
    // unchanged, so no trimming or re-encoding happens on the way.
    EXPECT_EQ(clipboard.puts, (std::vector<std::string>{"  line one\nzwei é \n", "abc123"}));
}

TEST(CopyToClipboard, EmptyTextLeavesClipboardAndStatusAlone) {
    AppState state;
    FakeClipboard clipboard;
    state.status_message = "kept";

    copy_input_to_clipboard(state, clipboard);
    copy_output_to_clipboard(state, clipboard);

    // Nothing was put, so the empty-text check happens before the clipboard is touched, and the
    // status keeps its old value.
    EXPECT_TRUE(clipboard.puts.empty());
    EXPECT_EQ(state.status_message, "kept");
}

TEST(CopyToClipboard, FailedPutChangesNothing) {
    AppState state;
    FakeClipboard clipboard;
    clipboard.refuse_puts = true;
    state.input_text = "x";
    state.output_text = "y";
    state.status_message = "kept";

    copy_input_to_clipboard(state, clipboard);
    copy_output_to_clipboard(state, clipboard);

    // Both puts were attempted and recorded, yet the clipboard holds nothing and the status stays
    // "kept", so the status follows the put's result and not the attempt.
    EXPECT_EQ(clipboard.puts.size(), 2u);
    EXPECT_FALSE(clipboard.contents.has_value());
    EXPECT_EQ(state.status_message, "kept");
}

TEST(PasteIntoInput, ReplacesTheWholeInput) {
    AppState state;
    FakeClipboard clipboard;
    clipboard.contents = "pasted";
    state.input_text = "earlier input that must vanish";
    state.output_text = "out";
    state.compare_result = true;

    paste_into_input(state, clipboard);

    EXPECT_EQ(state.input_text, "pasted");
    EXPECT_EQ(state.status_message, "Pasted into input");
    // Paste changes only the input and the status; the output and the earlier verdict must
    // survive.
    EXPECT_EQ(state.output_text, "out");
    EXPECT_EQ(state.compare_result, true);
}

TEST(PasteIntoInput, EmptyClipboardTextEmptiesTheInput) {
    AppState state;
    FakeClipboard clipboard;
    clipboard.contents = "";
    state.input_text = "old";

    paste_into_input(state, clipboard);

    EXPECT_EQ(state.input_text, "");
    // An empty string counts as text on the clipboard, unlike no text at all, so the input is
    // emptied and the paste is reported.
    EXPECT_EQ(state.status_message, "Pasted into input");
}

TEST(PasteIntoInput, NoTextOnTheClipboardChangesNothing) {
    AppState state;
    FakeClipboard clipboard;  // holds no text (e.g. only an image)
    state.input_text = "old";
    state.status_message = "kept";

    paste_into_input(state, clipboard);

    // One get shows the clipboard was read; the missing text, not a skipped read, is why nothing
    // changes.
    EXPECT_EQ(clipboard.gets, 1);
    EXPECT_EQ(state.input_text, "old");
    EXPECT_EQ(state.status_message, "kept");
}

}  // namespace
}  // namespace hashgen
