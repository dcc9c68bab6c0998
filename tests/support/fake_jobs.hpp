#pragma once

#include "app/app_state.hpp"

namespace hashgen::test_support {

// The sending ends of a file hash whose worker the test plays.
struct FakeFileHash {
    Sender<FileHashResult> result;
    Sender<ProgressUpdate> progress;
};

// Leaves the state the way the generate action does when it starts a file
// hash (the worker holds the buffer), without starting a thread. The mode is
// left as it is.
FakeFileHash start_fake_file_hash(AppState& state, Clock::time_point start);

// Leaves the state the way start_allocation does (the old buffer released),
// without starting a thread; the test sends the outcome. The mode is left as
// it is.
Sender<AllocationOutcome> start_fake_allocation(AppState& state);

}  // namespace hashgen::test_support
