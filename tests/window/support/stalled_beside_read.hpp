#pragma once

// A requestor with two reads of the CLIPBOARD open at once from one window,
// as a client reading two targets at a time does.

#include <chrono>
#include <optional>
#include <string>

namespace hashgen::test_support {

// Asks the CLIPBOARD owner for UTF8_STRING twice from one window, into two
// properties. The first answer's INCR pieces are taken one every `interval`;
// the second answer is never taken, so that transfer stalls. Returns the text
// of the first, or nullopt when its next piece has not come within
// `patience` (or the display cannot be opened, or the owner did not answer
// with INCR).
std::optional<std::string> read_beside_a_stalled_read(const std::string& display,
                                                      std::chrono::milliseconds interval,
                                                      std::chrono::milliseconds patience);

}  // namespace hashgen::test_support
