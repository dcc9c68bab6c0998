#pragma once

#include <string>
#include <string_view>

#include "app/app_state.hpp"

namespace hashgen {

// Trims characters with the Unicode White_Space property from both ends and
// applies the full Unicode lowercase mapping (final sigma included).
std::string normalise_for_compare(std::string_view text);

// Compares output_text with expected_hash after normalising both; sets or
// clears compare_result and reports a verdict in the status line.
void compare_hashes(AppState& state);

}  // namespace hashgen
