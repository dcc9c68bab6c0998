#pragma once

#include <cstddef>
#include <vector>

namespace hashgen {

// Pseudo-random bytes with every page already touched, so that the timed
// loops measure hashing, not page faults.
std::vector<std::byte> make_bench_input(std::size_t size);

}  // namespace hashgen
