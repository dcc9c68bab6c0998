// Which library computes a digest: the first candidate that accepts the
// algorithm; after a race on a large first piece, a clearly faster one; or
// none, with every library's reason. Whichever it is, the digest is the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "digest_test_support.hpp"
#include "hashing/digest/digest_candidates.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/engine_race.hpp"
#include "hashing/digest/gcrypt_engine.hpp"
#include "hashing/digest/openssl_engine.hpp"

namespace hashgen::test_support {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// gtest parameter names may contain only letters, digits and underscores, so "SHA-256" becomes
// "SHA_256".
std::string name_of(const testing::TestParamInfo<HashAlgorithm>& info) {
    std::string name(display_name(info.param));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// One pick_entrant case: its label, each entrant's time relative to the default's, and the index
// expected back.
struct PickCase {
    const char* what;
    std::vector<double> relative_times;  // to the default's, which comes first
    std::size_t expected;
};

TEST(PickEntrant, TheDefaultStaysUnlessAChallengerIsClearlyFaster) {
    // The cases put the threshold between 7.9 % and 8.1 % faster than the default. Only the
    // fastest entrant is weighed: in the last case, 0.97 is about 3 % faster than the default, so
    // the default stays even though another challenger exists.
    const PickCase cases[] = {
        {"alone", {1.0}, 0},
        {"the default is fastest", {1.0, 1.5, 3.0}, 0},
        {"a tie", {1.0, 1.0}, 0},
        {"5 % faster is a near tie", {1.0, 1.0 / 1.05}, 0},
        {"7.9 % faster", {1.0, 1.0 / 1.079}, 0},
        {"8.1 % faster", {1.0, 1.0 / 1.081}, 1},
        {"half again as fast", {1.0, 1.0 / 1.5}, 1},
        {"the fastest of two clear challengers", {1.0, 0.6, 0.5}, 2},
        {"a clear challenger behind a near tie", {1.0, 1.4, 0.97}, 0},
    };
    for (const PickCase& c : cases) {
        EXPECT_EQ(pick_entrant(c.relative_times), c.expected) << c.what;
    }
}

// SHA-256 by OpenSSL that digests every piece three more times in a throwaway
// state: four times the work of the plain engines, so it loses any race by
// far whatever the load on the machine.
class Burdened final : public DigestEngine {
  public:
    // real_ computes the digest; ballast_ only adds work, and its result is never read.
    Burdened(std::unique_ptr<DigestEngine> real, std::unique_ptr<DigestEngine> ballast)
        : real_(std::move(real)), ballast_(std::move(ballast)) {}
    void feed(std::span<const std::byte> bytes) override {
        real_->feed(bytes);
        for (int i = 0; i < 3; ++i) {
            ballast_->feed(bytes);
        }
    }
    std::string finish() override { return real_->finish(); }

  private:
    std::unique_ptr<DigestEngine> real_;
    std::unique_ptr<DigestEngine> ballast_;
};

// std::get throws bad_variant_access if the opening is a refusal string, which makes a refusing
// OpenSSL engine fail the test at once.
std::unique_ptr<DigestEngine> must_open(EngineOpening opened) {
    return std::move(std::get<std::unique_ptr<DigestEngine>>(opened));
}

// Two separately opened engines, so the ballast never touches the state that gives the digest.
EngineOpening open_burdened(HashAlgorithm algorithm) {
    return std::make_unique<Burdened>(must_open(open_openssl_engine(algorithm)),
                                      must_open(open_openssl_engine(algorithm)));
}
EngineOpening open_unsupported(HashAlgorithm) {
    return std::string("unsupported");
}
EngineOpening open_invalid(HashAlgorithm) {
    return std::string("Invalid digest algorithm");
}

// Each candidate pairs a library name, which state.library() later reports, with its opener.
constexpr DigestCandidate kBurdened{"burdened OpenSSL", open_burdened};
constexpr DigestCandidate kOpenSsl{"OpenSSL", open_openssl_engine};
constexpr DigestCandidate kGcrypt{"libgcrypt", open_gcrypt_engine};
constexpr DigestCandidate kRefusing{"refusing", open_unsupported};

// One race case: candidates in order of preference, the pieces fed, and the library expected
// before any bytes and after the last piece.
struct RaceCase {
    const char* what;
    std::vector<DigestCandidate> candidates;  // in order of preference
    std::vector<std::size_t> pieces;          // fed in this order
    std::string_view first_library;           // before any bytes
    std::string_view final_library;
};

TEST(EngineRace, ALargeFirstPieceGoesToTheClearlyFasterLibrary) {
    const RaceCase cases[] = {
        {"a first piece of the minimum races",
         {kBurdened, kGcrypt},
         {kRaceMinimumPiece},
         "burdened OpenSSL",
         "libgcrypt"},
        {"so does a longer one, and later pieces carry on",
         {kBurdened, kGcrypt},
         {kRaceMinimumPiece + 3 * kMiB + 5, 17, 0, 4 * kMiB},
         "burdened OpenSSL",
         "libgcrypt"},
        {"an empty first piece is no piece",
         {kBurdened, kGcrypt},
         {0, kRaceMinimumPiece},
         "burdened OpenSSL",
         "libgcrypt"},
        {"a shorter first piece never races, nor do later ones",
         {kBurdened, kGcrypt},
         {kRaceMinimumPiece - 1, kRaceMinimumPiece},
         "burdened OpenSSL",
         "burdened OpenSSL"},
        {"a slower challenger does not take over",
         {kOpenSsl, kBurdened},
         {kRaceMinimumPiece},
         "OpenSSL",
         "OpenSSL"},
        {"a challenger that refuses does not run",
         {kBurdened, kRefusing},
         {kRaceMinimumPiece},
         "burdened OpenSSL",
         "burdened OpenSSL"},
        {"after a refusal the next one serves, and races",
         {kRefusing, kBurdened, kGcrypt},
         {kRaceMinimumPiece},
         "burdened OpenSSL",
         "libgcrypt"},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t total = 0;
        for (std::size_t piece : c.pieces) {
            total += piece;
        }
        // The input is the sum of the pieces, seeded by that total; it is hashed once more at the
        // end as the reference.
        const std::vector<std::byte> input = pseudo_random_bytes(total, total);
        const std::span<const std::byte> all(input);

        // open gives either a DigestState or a DigestRefusal; every case here expects a state.
        auto opened = DigestState::open(HashAlgorithm::Sha256, c.candidates);
        ASSERT_TRUE(std::holds_alternative<DigestState>(opened));
        DigestState& state = std::get<DigestState>(opened);
        // Before any bytes, the library is the first candidate that accepted the algorithm.
        EXPECT_EQ(state.library(), c.first_library);
        std::size_t at = 0;
        for (std::size_t piece : c.pieces) {
            state.feed(all.subspan(at, piece));
            at += piece;
        }
        EXPECT_EQ(state.library(), c.final_library);
        // Whatever library finished the work, the digest must match the plain reference.
        EXPECT_EQ(std::move(state).finish(), digest_text(HashAlgorithm::Sha256, all));
    }
}

class RaceOnEveryAlgorithm : public testing::TestWithParam<HashAlgorithm> {};

// Whichever library wins the race here, the state goes on from the bytes the
// race fed it: the digest equals each library's own over the same input.
TEST_P(RaceOnEveryAlgorithm, KeepsTheDigest) {
    const HashAlgorithm algorithm = GetParam();
    const std::span<const DigestCandidate> candidates = digest_candidates(algorithm);
    // At least two candidates, so the race has a challenger for every algorithm.
    ASSERT_GE(candidates.size(), 2U);
    const std::vector<std::byte> input =
        pseudo_random_bytes(kRaceMinimumPiece + kMiB + 3, static_cast<std::uint64_t>(algorithm));
    const std::span<const std::byte> all(input);

    DigestState raced(algorithm);
    EXPECT_EQ(raced.library(), candidates[0].library) << "short inputs go to the first";
    // This first piece is kRaceMinimumPiece + 1 bytes, at least the minimum, so a race is run.
    raced.feed(all.first(kRaceMinimumPiece + 1));
    raced.feed(all.subspan(kRaceMinimumPiece + 1));
    const std::string_view winner = raced.library();
    const std::string digest = std::move(raced).finish();

    bool winner_is_a_candidate = false;
    for (const DigestCandidate& candidate : candidates) {
        SCOPED_TRACE(candidate.library);
        winner_is_a_candidate = winner_is_a_candidate || winner == candidate.library;
        // Each candidate alone, through a span of one element, so no race can pick a different
        // library.
        auto opened = DigestState::open(algorithm, std::span(&candidate, 1));
        ASSERT_TRUE(std::holds_alternative<DigestState>(opened));
        DigestState alone = std::move(std::get<DigestState>(opened));
        // Feeds in 1 MiB pieces, the last one shorter, so each library's own result is built from
        // a different cut of the same bytes.
        for (std::size_t at = 0; at < all.size(); at += kMiB) {
            alone.feed(all.subspan(at, std::min(kMiB, all.size() - at)));
        }
        EXPECT_EQ(std::move(alone).finish(), digest);
    }
    // The reported winner must be the name of one of this algorithm's candidates.
    EXPECT_TRUE(winner_is_a_candidate) << winner;
}

INSTANTIATE_TEST_SUITE_P(All, RaceOnEveryAlgorithm, testing::ValuesIn(kAllHashAlgorithms), name_of);

TEST(DigestRefusal, NamesTheAlgorithmAndEveryLibrarysReasonInOrder) {
    constexpr std::array refusing{DigestCandidate{"OpenSSL", open_unsupported},
                                  DigestCandidate{"libgcrypt", open_invalid}};
    // The reasons are listed in candidate order, each after its library's name.
    auto opened = DigestState::open(HashAlgorithm::Md5, refusing);
    ASSERT_TRUE(std::holds_alternative<DigestRefusal>(opened));
    EXPECT_EQ(refusal_text(std::get<DigestRefusal>(opened)),
              "MD5 is not available: OpenSSL refused it (unsupported), libgcrypt refused it "
              "(Invalid digest algorithm)");

    // An empty candidate list gives the "no library offers it" wording instead of a list of
    // reasons.
    auto none = DigestState::open(HashAlgorithm::Sha3_512, {});
    ASSERT_TRUE(std::holds_alternative<DigestRefusal>(none));
    EXPECT_EQ(refusal_text(std::get<DigestRefusal>(none)),
              "SHA3-512 is not available: no library offers it");
}

TEST(DigestRefusal, TheNextLibraryServesWhenTheFirstRefuses) {
    constexpr std::array candidates{kRefusing, kGcrypt};
    auto opened = DigestState::open(HashAlgorithm::Sha256, candidates);
    ASSERT_TRUE(std::holds_alternative<DigestState>(opened));
    DigestState& state = std::get<DigestState>(opened);
    // The refusing candidate is skipped; library() names the one that accepted.
    EXPECT_EQ(state.library(), "libgcrypt");
    state.feed(std::string_view("abc"));
    // The standard SHA-256 digest of "abc", computed here by libgcrypt.
    EXPECT_EQ(std::move(state).finish(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace hashgen::test_support
