#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// Hashes the typed text at once (Text Hash screen) or checks the file and
// buffer and starts the file worker (File Hash screen). Nothing while hashing.
void generate(AppState& state, HashAlgorithm algorithm, Clock::time_point now);

}  // namespace hashgen
