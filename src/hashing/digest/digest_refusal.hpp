#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

struct LibraryRefusal {
    std::string_view library;
    std::string reason;  // the library's own words
};

// Every library that could compute the algorithm refused it.
struct DigestRefusal {
    HashAlgorithm algorithm;
    std::vector<LibraryRefusal> refusals;  // in order of preference
};

// "MD5 is not available: OpenSSL refused it (unsupported), libgcrypt refused
// it (Invalid digest algorithm)"
std::string refusal_text(const DigestRefusal& refusal);

}  // namespace hashgen
