#pragma once

// A background job's beginning and end: is_hashing, hash_start and the
// receivers of a file hash, and is_allocating and the receiver of an
// allocation, are set and cleared only here, so that is_hashing is true
// exactly while result_receiver is present, and is_allocating exactly while
// allocation_receiver is present. The progress and the times a running job
// shows are written by update between the two (see AppState).

#include "app/app_state.hpp"
#include "app/channel.hpp"
#include "app/messages.hpp"

namespace hashgen {

// A file hash runs from `start`: its receivers are kept, the progress and the
// running time start again from 0 and the last job's duration is gone.
void begin_file_hash(AppState& state, Receiver<FileHashResult> result_receiver,
                     Receiver<ProgressUpdate> progress_receiver, Clock::time_point start);

// No file hash runs any more: its receivers go (progress still queued is
// stale) and the progress returns to 0. The running time text and the
// duration are left for the caller to keep, restore or clear.
void end_file_hash(AppState& state);

// An allocation runs; its one outcome comes on this receiver.
void begin_allocation(AppState& state, Receiver<AllocationOutcome> outcome_receiver);

// No allocation runs any more; its receiver goes.
void end_allocation(AppState& state);

}  // namespace hashgen
