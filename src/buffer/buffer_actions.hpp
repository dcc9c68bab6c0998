#pragma once

#include <cstdint>

#include "app/app_state.hpp"

namespace hashgen {

// Releases any buffer and starts a background allocation of
// selected_buffer_mb; does nothing while one runs.
void start_allocation(AppState& state);

// Re-creates the buffer on the calling (UI) thread after a file hash.
void reallocate_work_buffer(AppState& state, std::uint64_t mb);

}  // namespace hashgen
