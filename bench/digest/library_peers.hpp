#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// One library's own incremental API for one algorithm: init, one update
// over the whole input, final. Returns a few digest bytes so the work
// cannot be optimised away.
struct LibraryPeer {
    std::string_view library;
    HashAlgorithm algorithm;
    std::function<std::uint64_t(std::span<const std::byte>)> hash;
};

// Initialises the libraries that need it (libgcrypt, libsodium).
void initialise_peer_libraries();

// Every packaged implementation measured against DigestState.
std::vector<LibraryPeer> library_peers();

}  // namespace hashgen
