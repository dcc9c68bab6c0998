#pragma once

#include <cstdint>

#include "app/channel.hpp"
#include "app/messages.hpp"

namespace hashgen {

// Thread body: creates a buffer of mb MB and sends the one outcome.
void run_allocation_worker(Sender<AllocationOutcome> outcome_sender, std::uint64_t mb);

}  // namespace hashgen
