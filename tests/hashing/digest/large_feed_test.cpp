// Feeds beyond 32-bit sizes: one feed of just over 2 GiB, one of just over
// 4 GiB and a total over 4 GiB in pieces.
//
// The input is one 1 MiB tile of pseudo-random bytes (a memfd) mapped again
// and again into one contiguous read-only region: 4 GiB of address space for
// 1 MiB of memory (RSS counts each mapping, so it reads ~4 GB). Touching
// real 2-4 GiB buffers costs seconds of page faults on this kind of machine.
// CRC-32 (ISA-L) is checked against zlib, whose crc32_combine gives the CRC
// of the repeated tile without reading it; every library's engine by
// comparing one big feed with the same bytes fed one tile at a time. Not part
// of the sanitizer runs (no "sanitize" label); it also skips itself when
// built with a sanitizer.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hashing/digest/digest_candidates.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HASHGEN_SANITIZED 1
#endif

namespace hashgen {
namespace {

constexpr std::size_t kGiB = std::size_t{1} << 30;
constexpr std::size_t kOver2GiB = 2 * kGiB + 4099;  // above INT_MAX and 2^31
constexpr std::size_t kOver4GiB = 4 * kGiB + 4099;  // above UINT32_MAX
constexpr std::size_t kTileSize = std::size_t{1} << 20;

static_assert(sizeof(std::size_t) == 8);

std::vector<unsigned char> make_tile() {
    std::vector<unsigned char> tile(kTileSize);
    std::uint32_t state = 0x2545f491U;
    for (unsigned char& byte : tile) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return tile;
}

// The tile repeated to at least `size` bytes of contiguous read-only memory.
class TiledRegion {
  public:
    TiledRegion(const std::vector<unsigned char>& tile, std::size_t size)
        : mapped_size_((size + kTileSize - 1) / kTileSize * kTileSize) {
        file_ = memfd_create("digest-large-feed", 0);
        if (file_ < 0 || ftruncate(file_, static_cast<off_t>(kTileSize)) != 0 ||
            pwrite(file_, tile.data(), kTileSize, 0) != static_cast<ssize_t>(kTileSize)) {
            return;
        }
        void* base = mmap(nullptr, mapped_size_, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) {
            return;
        }
        data_ = static_cast<std::byte*>(base);
        for (std::size_t at = 0; at < mapped_size_; at += kTileSize) {
            if (mmap(data_ + at, kTileSize, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, file_,
                     0) == MAP_FAILED) {
                complete_ = false;
                return;
            }
        }
        complete_ = true;
    }
    ~TiledRegion() {
        if (data_ != nullptr) {
            munmap(data_, mapped_size_);
        }
        if (file_ >= 0) {
            close(file_);
        }
    }
    TiledRegion(const TiledRegion&) = delete;
    TiledRegion& operator=(const TiledRegion&) = delete;

    bool ok() const { return complete_; }
    std::span<const std::byte> first(std::size_t n) const { return {data_, n}; }

  private:
    std::size_t mapped_size_;
    int file_ = -1;
    std::byte* data_ = nullptr;
    bool complete_ = false;
};

// zlib's CRC-32 of the first `length` bytes of the repeated tile: the tile's
// CRC combined with itself by doubling, then the partial tile.
uLong zlib_crc32_of_prefix(const std::vector<unsigned char>& tile, std::size_t length) {
    uLong result = crc32(0L, Z_NULL, 0);
    uLong power = crc32(result, tile.data(), static_cast<uInt>(tile.size()));
    std::size_t power_length = tile.size();  // `power` is the CRC of this many bytes
    for (std::size_t whole = length / tile.size(); whole != 0; whole >>= 1) {
        if ((whole & 1) != 0) {
            result = crc32_combine64(result, power, static_cast<z_off64_t>(power_length));
        }
        power = crc32_combine64(power, power, static_cast<z_off64_t>(power_length));
        power_length *= 2;
    }
    const std::size_t rest = length % tile.size();
    return crc32_combine64(result, crc32(0L, tile.data(), static_cast<uInt>(rest)),
                           static_cast<z_off64_t>(rest));
}

std::string crc_text(uLong crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08lx", crc);
    return text;
}

// The first `length` bytes of the repeated tile, fed one tile at a time from
// the tile itself.
std::string in_tile_feeds(HashAlgorithm algorithm, const std::vector<unsigned char>& tile,
                          std::size_t length) {
    const auto tile_bytes = std::as_bytes(std::span(tile));
    DigestState state(algorithm);
    for (std::size_t at = 0; at < length; at += tile.size()) {
        state.feed(tile_bytes.first(std::min(tile.size(), length - at)));
    }
    return std::move(state).finish();
}

class LargeFeed : public testing::Test {
  protected:
    void SetUp() override {
#ifdef HASHGEN_SANITIZED
        GTEST_SKIP() << "too slow under sanitizers; runs in the plain build";
#endif
    }
    const std::vector<unsigned char> tile_ = make_tile();
};

TEST_F(LargeFeed, ZlibReferenceIsSound) {
    // The combining above against zlib reading three tiles and a bit.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 3; ++i) {
        bytes.insert(bytes.end(), tile_.begin(), tile_.end());
    }
    bytes.insert(bytes.end(), tile_.begin(), tile_.begin() + 4099);
    for (std::size_t n : {std::size_t{0}, std::size_t{4099}, kTileSize, 3 * kTileSize + 4099}) {
        EXPECT_EQ(zlib_crc32_of_prefix(tile_, n), crc32(0L, bytes.data(), static_cast<uInt>(n)))
            << n;
    }
}

TEST_F(LargeFeed, Crc32BeyondTwoAndFourGiB) {
    const TiledRegion region(tile_, kOver4GiB);
    ASSERT_TRUE(region.ok());
    const uLong over2 = zlib_crc32_of_prefix(tile_, kOver2GiB);

    EXPECT_EQ(digest_text(HashAlgorithm::Crc32, region.first(kOver2GiB)), crc_text(over2))
        << "one feed of " << kOver2GiB << " bytes";

    DigestState big(HashAlgorithm::Crc32);
    big.feed(region.first(kOver4GiB));
    EXPECT_EQ(std::move(big).finish(), crc_text(zlib_crc32_of_prefix(tile_, kOver4GiB)))
        << "one feed of " << kOver4GiB << " bytes";

    const std::size_t tail = kTileSize + 77;
    DigestState pieces(HashAlgorithm::Crc32);
    pieces.feed(region.first(kOver2GiB));
    pieces.feed(region.first(0));
    pieces.feed(region.first(kOver2GiB));
    pieces.feed(region.first(tail));
    uLong expected = crc32_combine64(over2, over2, static_cast<z_off64_t>(kOver2GiB));
    expected =
        crc32_combine64(expected, zlib_crc32_of_prefix(tile_, tail), static_cast<z_off64_t>(tail));
    EXPECT_EQ(std::move(pieces).finish(), crc_text(expected)) << "over 4 GiB in four feeds";
}

// One feed above 2^31 bytes: the program's road (a race, then the winner),
// and each library alone, each with its fastest algorithm here that it serves.
TEST_F(LargeFeed, EveryLibraryOneFeedOverTwoGiB) {
    const TiledRegion region(tile_, kOver2GiB);
    ASSERT_TRUE(region.ok());
    const std::pair<HashAlgorithm, std::string_view> runs[] = {
        {HashAlgorithm::Sha256, ""},         {HashAlgorithm::Sha1, ""},
        {HashAlgorithm::Sha256, "OpenSSL"},  {HashAlgorithm::Sha1, "libgcrypt"},
        {HashAlgorithm::Crc32, "libgcrypt"}, {HashAlgorithm::Blake2, "libsodium"},
    };
    for (const auto& [algorithm, library] : runs) {
        SCOPED_TRACE(std::string(display_name(algorithm)) + " " + std::string(library));
        std::optional<DigestState> state;
        for (const DigestCandidate& candidate : digest_candidates(algorithm)) {
            if (candidate.library == library) {
                state.emplace(
                    std::get<DigestState>(DigestState::open(algorithm, std::span(&candidate, 1))));
            }
        }
        if (library.empty()) {
            state.emplace(algorithm);
        }
        ASSERT_TRUE(state) << "no such candidate";
        state->feed(region.first(kOver2GiB));
        EXPECT_EQ(std::move(*state).finish(), in_tile_feeds(algorithm, tile_, kOver2GiB));
    }
}

}  // namespace
}  // namespace hashgen
