#pragma once

// Messages that workers send to the UI thread.

#include <optional>
#include <string>
#include <variant>

#include "buffer/work_buffer.hpp"

namespace hashgen {

struct HashSucceeded {
    std::string digest_text;
};
struct HashFailed {
    std::string error_text;
};
// The one final message of a file hash.
using FileHashResult = std::variant<HashSucceeded, HashFailed>;

// Percentage of the file's bytes processed so far (not capped at 100).
struct ProgressUpdate {
    float percent = 0.0f;
};

// The one final message of a buffer allocation; buffer present exactly on success.
struct AllocationOutcome {
    bool success = false;
    std::string message;
    std::optional<WorkBuffer> buffer;
};

}  // namespace hashgen
