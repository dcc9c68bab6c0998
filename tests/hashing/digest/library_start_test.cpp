// The digest libraries are ready before the program's own code runs.

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "hashing/digest/digest_state.hpp"

namespace hashgen {
namespace {

// libgcrypt must be initialised once, before any thread uses it: not by the
// file worker on its first digest. The check runs in a fresh copy of this
// program (the "threadsafe" death-test style starts one), before anything
// has computed a digest there.
TEST(LibraryStart, LibgcryptIsInitialisedBeforeTheFirstDigest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P) != 0 ? 0 : 1),
                testing::ExitedWithCode(0), "");
    // And the library then computes digests as before.
    auto opened = DigestState::open(HashAlgorithm::Sha3_256);  // libgcrypt's by default
    ASSERT_TRUE(std::holds_alternative<DigestState>(opened));
}

}  // namespace
}  // namespace hashgen
