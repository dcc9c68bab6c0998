// Properties that hold for every algorithm: names, text lengths
// and alphabet, piecewise feeding, text-to-bytes, CRC leading zeros, and the
// abort on use after finish.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "digest_test_support.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen::test_support {
namespace {

// gtest parameter names may contain only letters, digits and underscores, so hyphens become
// underscores: "SHA-256" gives "SHA_256" and "SHA3-256" gives "SHA3_256".
std::string name_of(const testing::TestParamInfo<HashAlgorithm>& info) {
    std::string name(display_name(info.param));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Pins each algorithm's underlying value to its position in this list and in kAllHashAlgorithms.
// Reordering the enum or the table fails here; for example, Crc32 must stay 4.
TEST(HashAlgorithmTable, OrdinalsAndDisplayNames) {
    const std::pair<HashAlgorithm, std::string_view> expected[] = {
        {HashAlgorithm::Sha256, "SHA-256"},    {HashAlgorithm::Md5, "MD5"},
        {HashAlgorithm::Sha1, "SHA-1"},        {HashAlgorithm::Sha512, "SHA-512"},
        {HashAlgorithm::Crc32, "CRC32"},       {HashAlgorithm::Sha224, "SHA-224"},
        {HashAlgorithm::Sha384, "SHA-384"},    {HashAlgorithm::Blake2, "BLAKE2"},
        {HashAlgorithm::Sha3_256, "SHA3-256"}, {HashAlgorithm::Sha3_512, "SHA3-512"},
    };
    // The enum must stay one byte; a wider underlying type fails to compile.
    static_assert(sizeof(HashAlgorithm) == 1);
    // The loops here and below index 0..9. Adding an algorithm means extending every table in this
    // file.
    ASSERT_EQ(kAllHashAlgorithms.size(), 10U);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(static_cast<std::size_t>(expected[i].first), i);
        EXPECT_EQ(kAllHashAlgorithms[i], expected[i].first);
        EXPECT_EQ(display_name(expected[i].first), expected[i].second);
    }
}

TEST(HashAlgorithmTable, TextLengthsInOrdinalOrder) {
    // Hex length is twice the digest's byte count, in ordinal order: SHA-256's 32 bytes give 64,
    // CRC32's 4 bytes give 8.
    const std::size_t expected[] = {64, 32, 40, 128, 8, 56, 96, 128, 64, 128};
    // Empty, one byte, long and multi-line inputs: the text length must not depend on the input.
    const std::string inputs[] = {"", "a", std::string(1000, 'x'), "Hash Generator\n"};
    for (std::size_t i = 0; i < 10; ++i) {
        const HashAlgorithm algorithm = kAllHashAlgorithms[i];
        EXPECT_EQ(digest_text_length(algorithm), expected[i]) << display_name(algorithm);
        for (const std::string& input : inputs) {
            const std::string text = digest_text(algorithm, input);
            EXPECT_EQ(text.size(), expected[i]) << display_name(algorithm);
            // Only lowercase hex passes; any uppercase digit or other character gives a found
            // position.
            EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos)
                << display_name(algorithm) << ": " << text;
        }
    }
}

// Published empty-message values, one per algorithm.
TEST(HashAlgorithmTable, EmptyInput) {
    const std::pair<HashAlgorithm, std::string_view> expected[] = {
        {HashAlgorithm::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {HashAlgorithm::Md5, "d41d8cd98f00b204e9800998ecf8427e"},
        {HashAlgorithm::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {HashAlgorithm::Sha512,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {HashAlgorithm::Crc32, "00000000"},
        {HashAlgorithm::Sha224, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {HashAlgorithm::Sha384,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be0743"
         "4c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {HashAlgorithm::Blake2,
         "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
         "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce"},
        {HashAlgorithm::Sha3_256,
         "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
        {HashAlgorithm::Sha3_512,
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
         "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
    };
    // Each published value is checked three ways: through the text overload, the byte-span
    // overload and a DigestState finished without any feed. CRC32's "00000000" shows zero padding
    // to full width.
    for (const auto& [algorithm, text] : expected) {
        EXPECT_EQ(digest_text(algorithm, std::string_view()), text) << display_name(algorithm);
        EXPECT_EQ(digest_text(algorithm, std::span<const std::byte>()), text);
        DigestState state(algorithm);
        EXPECT_EQ(state.algorithm(), algorithm);
        // finish() is called on an rvalue, which consumes the state; reuse is what the death tests
        // below check.
        EXPECT_EQ(std::move(state).finish(), text) << display_name(algorithm);
    }
}

// SHA3-256 is FIPS 202, not the pre-standard Keccak-256.
TEST(HashAlgorithmTable, Sha3IsNotKeccak) {
    const std::string keccak256_of_empty =
        "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470";
    EXPECT_NE(digest_text(HashAlgorithm::Sha3_256, ""), keccak256_of_empty);
    // The positive "abc" value is needed because the inequality alone would pass for any wrong
    // digest.
    EXPECT_EQ(digest_text(HashAlgorithm::Sha3_256, "abc"),
              "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
}

class EveryAlgorithm : public testing::TestWithParam<HashAlgorithm> {};

// One feed, many random-sized feeds, and feeds with empty pieces between all
// give digest_text's result.
TEST_P(EveryAlgorithm, PiecewiseFeedingIsEquivalent) {
    const HashAlgorithm algorithm = GetParam();
    // A fixed seed plus the ordinal gives each algorithm its own piece sizes, the same on every
    // run.
    std::mt19937_64 random(20240611U + static_cast<unsigned>(algorithm));
    // Covers 0 and sizes just below, at and above 128 bytes, the block size of SHA-512 among
    // others, so pieces end inside blocks and on their boundaries.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{129},
          std::size_t{4096}, std::size_t{200'003}}) {
        // Each size gets its own data from its own seed; size 0 gives an empty vector.
        const std::vector<std::byte> data = pseudo_random_bytes(size, size * 31 + 7);
        const std::span<const std::byte> all(data);
        const std::string expected = digest_text(algorithm, all);

        DigestState whole(algorithm);
        whole.feed(all);
        EXPECT_EQ(std::move(whole).finish(), expected) << "one feed, size " << size;

        for (int round = 0; round < 4; ++round) {
            // Round 0 feeds one byte at a time (200003 feeds for the largest size). Rounds 2 and 3
            // both use 70000, so that case runs twice with different random cuts.
            const std::size_t largest = round == 0 ? 1 : (round == 1 ? 200 : 70'000);
            DigestState pieces(algorithm);
            DigestState with_empty(algorithm);
            std::size_t at = 0;
            while (at < data.size()) {
                // The draw is at least 1, so the loop always advances. The draw is clamped to what
                // remains: at 4000 of 4096 with largest 200, at most 96 bytes.
                const std::size_t n = std::min<std::size_t>(
                    data.size() - at,
                    std::uniform_int_distribution<std::size_t>(1, largest)(random));
                pieces.feed(all.subspan(at, n));
                // Three kinds of empty piece go in before each real one: a zero-length subspan at
                // a valid position, a default span and an empty string_view. Each must leave the
                // state unchanged.
                with_empty.feed(all.subspan(at, 0));
                with_empty.feed(std::span<const std::byte>());
                with_empty.feed(std::string_view());
                with_empty.feed(all.subspan(at, n));
                at += n;
            }
            // A trailing empty feed, which also runs for size 0, where the loop never ran.
            with_empty.feed(std::span<const std::byte>());
            EXPECT_EQ(std::move(pieces).finish(), expected)
                << "random pieces up to " << largest << ", size " << size;
            EXPECT_EQ(std::move(with_empty).finish(), expected)
                << "with empty pieces, size " << size;
        }
    }
}

// The string_view overloads hash exactly the UTF-8 bytes: no trimming, no
// terminator, line breaks kept, "é" is two bytes.
TEST_P(EveryAlgorithm, TextIsHashedAsItsUtf8Bytes) {
    const HashAlgorithm algorithm = GetParam();
    // The escape spells out the two UTF-8 bytes of "é", so the source file's encoding cannot
    // change the test.
    const std::string e_acute = "\xc3\xa9";
    ASSERT_EQ(e_acute.size(), 2U);
    // The positions matter: 0 is the base "hello", 1 to 4 are its whitespace variants checked
    // below, 5 is "café" and 7 is empty.
    const std::string texts[] = {
        "hello", "hello ", " hello", "hello\n", "hello\r\n", "caf" + e_acute, "line one\nline two",
        ""};
    std::vector<std::string> digests;
    for (const std::string& text : texts) {
        // A byte copy of the same text, so the string_view and byte-span overloads can be compared
        // on identical bytes.
        const std::vector<std::byte> bytes(
            reinterpret_cast<const std::byte*>(text.data()),
            reinterpret_cast<const std::byte*>(text.data()) + text.size());
        const std::string from_text = digest_text(algorithm, std::string_view(text));
        EXPECT_EQ(from_text, digest_text(algorithm, std::span<const std::byte>(bytes))) << text;
        DigestState state(algorithm);
        state.feed(std::string_view(text));
        EXPECT_EQ(std::move(state).finish(), from_text) << text;
        digests.push_back(from_text);
    }
    // Trailing/leading space and line breaks change the digest.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NE(digests[0], digests[i]) << texts[i];
    // "café" is the five bytes 63 61 66 c3 a9.
    const std::vector<std::byte> cafe = parse_hex("636166c3a9").value();
    // "café" is checked against bytes parsed from hex, independent of how the compiler encodes the
    // literal.
    EXPECT_EQ(digests[5], digest_text(algorithm, std::span<const std::byte>(cafe)));
    // A text with an embedded NUL keeps it (no C-string truncation).
    const std::string with_nul("a\0b", 3);
    EXPECT_NE(digest_text(algorithm, std::string_view(with_nul)), digest_text(algorithm, "a"));
}

// The bytes already fed and the algorithm survive both move construction and move assignment.
// third starts as MD5, so the check shows that assignment replaces its algorithm too.
TEST_P(EveryAlgorithm, MovedStateCarriesOn) {
    const HashAlgorithm algorithm = GetParam();
    DigestState first(algorithm);
    first.feed(std::string_view("hello "));
    DigestState second(std::move(first));
    second.feed(std::string_view("world"));
    DigestState third(HashAlgorithm::Md5);
    third = std::move(second);
    EXPECT_EQ(third.algorithm(), algorithm);
    EXPECT_EQ(std::move(third).finish(), digest_text(algorithm, "hello world"));
}

// Names the instances after the algorithms through name_of, for example
// All/EveryAlgorithm.MovedStateCarriesOn/SHA_256.
INSTANTIATE_TEST_SUITE_P(All, EveryAlgorithm, testing::ValuesIn(kAllHashAlgorithms), name_of);

TEST(Crc32Text, KeepsLeadingZeros) {
    // Found by search over short lowercase strings; both values checked with
    // python3 zlib.crc32 and rhash --crc32.
    EXPECT_EQ(digest_text(HashAlgorithm::Crc32, "ob"), "000065e3");
    // A formatter that drops leading zeros would give "65e3" and "d63ed" here instead of eight
    // digits.
    EXPECT_EQ(digest_text(HashAlgorithm::Crc32, "vag"), "000d63ed");
}

TEST(Crc32Text, PublishedCheckValue) {
    // cbf43926 is the standard CRC-32 check value for "123456789", so this pins the CRC variant
    // and its final bit inversion.
    EXPECT_EQ(digest_text(HashAlgorithm::Crc32, "123456789"), "cbf43926");
}

// Death tests: a finished or moved-from state aborts on any further use.
using DigestStateDeathTest = testing::TestWithParam<HashAlgorithm>;

TEST_P(DigestStateDeathTest, FeedAfterFinishAborts) {
    const HashAlgorithm algorithm = GetParam();
    // EXPECT_DEATH runs the block in a child process and matches its stderr against a regex, hence
    // the escaped parentheses.
    EXPECT_DEATH(
        {
            DigestState state(algorithm);
            state.feed(std::string_view("abc"));
            (void)std::move(state).finish();
            state.feed(std::string_view("more"));  // NOLINT(bugprone-use-after-move)
        },
        "feed\\(\\) on a finished or moved-from state");
}

TEST_P(DigestStateDeathTest, FinishAfterFinishAborts) {
    const HashAlgorithm algorithm = GetParam();
    EXPECT_DEATH(
        {
            DigestState state(algorithm);
            (void)std::move(state).finish();
            (void)std::move(state).finish();  // NOLINT(bugprone-use-after-move)
        },
        "finish\\(\\) on a finished or moved-from state");
}

TEST_P(DigestStateDeathTest, UseOfMovedFromStateAborts) {
    const HashAlgorithm algorithm = GetParam();
    // Only "moved-from" must appear, so either wording of the abort message matches.
    EXPECT_DEATH(
        {
            DigestState state(algorithm);
            DigestState other(std::move(state));
            state.feed(std::string_view("x"));  // NOLINT(bugprone-use-after-move)
        },
        "moved-from");
}

INSTANTIATE_TEST_SUITE_P(All, DigestStateDeathTest, testing::ValuesIn(kAllHashAlgorithms), name_of);

}  // namespace
}  // namespace hashgen::test_support
