/*
 * Runs compare_hashes over a table of output and expected pairs and checks the optional verdict it
 * stores and the status it sets. The rows show the comparison trims Unicode White_Space from both
 * ends and lowercases with full case mapping, including the final sigma and the dotted capital I.
 * Inner spaces and a zero-width space are not trimmed. When there is nothing to compare, the
 * verdict is cleared and the status left alone. The two fields compared are never edited.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/compare.hpp"

namespace hashgen {
namespace {

struct CompareCase {
    const char* name;
    std::string output;
    std::string expected;
    std::optional<bool> result;
};

// Parameterised over CompareCase; each row becomes one named test through the name generator at
// the end of the instantiation.
class CompareHashes : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareHashes, SetsVerdictAndStatus) {
    const CompareCase& c = GetParam();
    AppState state;
    state.output_text = c.output;
    state.expected_hash = c.expected;
    state.compare_result = true;  // a stale verdict must be replaced or cleared
    state.status_message = "before";

    compare_hashes(state);

    EXPECT_EQ(state.compare_result, c.result);
    // A verdict of nullopt must leave the status at "before"; true and false each have their own
    // message.
    const char* status = !c.result   ? "before"
                         : *c.result ? "Hash comparison: MATCH"
                                     : "Hash comparison: NO MATCH";
    EXPECT_EQ(state.status_message, status);
    EXPECT_EQ(state.output_text, c.output) << "compare must not edit the fields";
    EXPECT_EQ(state.expected_hash, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareHashes,
    testing::Values(
        CompareCase{"capital_vs_padded_small", "ABCDEF0123", "  abcdef0123\n", true},
        CompareCase{"identical", "900150983cd24fb0", "900150983cd24fb0", true},
        CompareCase{"one_character_differs", "900150983cd24fb0", "900150983cd24fb1", false},
        CompareCase{"different_length", "900150983cd24fb0", "900150983cd24fb", false},
        CompareCase{"inner_space_kept", "ab cd", "abcd", false},
        CompareCase{"empty_output", "", "abc", std::nullopt},
        CompareCase{"empty_expected", "abc", "", std::nullopt},
        CompareCase{"blank_expected", "abc", " \t\n\u3000", std::nullopt},
        CompareCase{"blank_output_vs_text", "  \n", "abc", false},
        CompareCase{"any_text_not_only_hex", "Hello World", "hello world", true},
        // White_Space property: NBSP, ideographic space, line separator, NEL.
        CompareCase{"unicode_white_space_trimmed", "\u00a0abc\u2028", "\u3000ABC\u0085", true},
        // Zero-width space is not White_Space: it must stay.
        CompareCase{"zero_width_space_not_trimmed", "\u200babc", "abc", false},
        // Full lowercase mapping: a word-final capital sigma becomes the final form.
        CompareCase{"final_sigma_becomes_final_form", "\u039f\u0394\u039f\u03a3",
                    "\u03bf\u03b4\u03bf\u03c2", true},
        CompareCase{"final_sigma_is_not_medial_form", "\u039f\u0394\u039f\u03a3",
                    "\u03bf\u03b4\u03bf\u03c3", false},
        // Full mapping: capital I with dot above lowers to i + combining dot.
        CompareCase{"dotted_capital_i", "\u0130", "i\u0307", true}),
    [](const testing::TestParamInfo<CompareCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace hashgen
