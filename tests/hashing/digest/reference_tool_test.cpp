// The million-'a' message for all ten algorithms, against values computed at
// test time by independent implementations: rhash (its own code for every
// algorithm, no OpenSSL, libgcrypt or ISA-L) and, for CRC-32, zlib.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "digest_test_support.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen::test_support {
namespace {

// rhash's printf name for each algorithm, in ordinal order.
constexpr std::string_view kRhashNames[] = {
    "sha-256", "md5",     "sha1",    "sha-512",  "crc32",
    "sha-224", "sha-384", "blake2b", "sha3-256", "sha3-512",
};
constexpr std::string_view kRhashOptions =
    "--sha256 --md5 --sha1 --sha512 --crc32 --sha224 --sha384 --blake2b --sha3-256 --sha3-512";

std::string lowercase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ReferenceTools, MillionAForAllTen) {
    ASSERT_TRUE(have_program("rhash")) << "rhash is needed (scripts/install-deps.sh installs it)";
    const std::string message(1'000'000, 'a');

    std::string format;
    for (std::string_view name : kRhashNames)
        format += "%{" + std::string(name) + "} ";
    const auto output = run_shell_command(
        "rhash " + std::string(kRhashOptions) + " --printf='" + format + "\\n' -", message);
    ASSERT_TRUE(output.has_value()) << "rhash failed";
    std::istringstream fields(*output);
    std::vector<std::string> expected;
    for (std::string word; fields >> word;)
        expected.push_back(lowercase(word));
    ASSERT_EQ(expected.size(), 10U) << *output;

    for (std::size_t i = 0; i < 10; ++i) {
        const HashAlgorithm algorithm = kAllHashAlgorithms[i];
        EXPECT_EQ(digest_text(algorithm, message), expected[i]) << display_name(algorithm);
        DigestState state(algorithm);
        for (std::size_t at = 0; at < message.size(); at += 4096) {
            state.feed(std::string_view(message).substr(at, 4096));
        }
        EXPECT_EQ(std::move(state).finish(), expected[i])
            << display_name(algorithm) << " in pieces";
    }
}

// A second, in-process CRC-32 reference: zlib's table-driven code.
TEST(ReferenceTools, MillionACrc32AgainstZlib) {
    const std::string message(1'000'000, 'a');
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08lx",
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(message.data()),
                        static_cast<uInt>(message.size())));
    EXPECT_EQ(digest_text(HashAlgorithm::Crc32, message), expected);
}

}  // namespace
}  // namespace hashgen::test_support
