#pragma once

#include <memory>
#include <thread>
#include <utility>

namespace hashgen {

// Runs body(std::move(*job)) on a new detached thread with default settings.
// On success `job` is left empty: the thread owns everything in it. When the
// platform refuses the thread, std::system_error propagates and `job` still
// holds every value, so the caller can take them back. (std::thread alone
// would destroy move-only arguments it had already taken.)
template <typename Job, typename Body>
void start_detached(std::unique_ptr<Job>& job, Body body) {
    Job* handed_over = job.get();
    std::thread thread([handed_over, body = std::move(body)]() mutable {
        std::unique_ptr<Job> owned(handed_over);
        body(std::move(*owned));
    });
    (void)job.release();  // the thread has adopted it
    thread.detach();
}

}  // namespace hashgen
