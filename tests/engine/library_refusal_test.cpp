// The program where OpenSSL's configuration allows only FIPS algorithms and
// no FIPS provider is installed, so OpenSSL refuses every digest. CTest sets
// OPENSSL_CONF before the process starts (OpenSSL reads it once). Built
// twice: with HASHGEN_GCRYPT_REFUSES the process also runs libgcrypt in FIPS
// mode (LIBGCRYPT_FORCE_FIPS_MODE), which refuses MD5 and BLAKE2b: then no
// library computes MD5 and the roads report it as text.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "buffer/work_buffer.hpp"
#include "hashing/digest/gcrypt_engine.hpp"
#include "hashing/digest/hash_algorithm.hpp"
#include "hashing/digest/openssl_engine.hpp"
#include "support/headless_ui.hpp"
#include "support/temp_dir.hpp"

#ifndef HASHGEN_GCRYPT_REFUSES
#error "HASHGEN_GCRYPT_REFUSES must be 0 or 1"
#endif

// The two programs' tests need names of their own in CTest.
#if HASHGEN_GCRYPT_REFUSES
#define REFUSING_LIBRARIES OpenSslAndGcryptRefuse
#else
#define REFUSING_LIBRARIES OpenSslRefuses
#endif

namespace hashgen {
namespace {

using test_support::HeadlessUi;

struct Known {
    HashAlgorithm algorithm;
    std::string_view abc;  // the published digest of "abc"
};

const Known kAbc[] = {
    {HashAlgorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {HashAlgorithm::Md5, "900150983cd24fb0d6963f7d28e17f72"},
    {HashAlgorithm::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {HashAlgorithm::Sha512,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3f"
     "eebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {HashAlgorithm::Crc32, "352441c2"},
    {HashAlgorithm::Sha224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {HashAlgorithm::Sha384,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c"
     "825a7"},
    {HashAlgorithm::Blake2,
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de453"
     "3cc9518d38aa8dbf1925ab92386edd4009923"},
    {HashAlgorithm::Sha3_256, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {HashAlgorithm::Sha3_512,
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e"
     "3934057340b4cf408d5a56592f8274eec53f0"},
};

constexpr bool kGcryptRefuses = HASHGEN_GCRYPT_REFUSES != 0;

// The text of an algorithm no library here computes; none for the others.
std::optional<std::string> refusal_for(HashAlgorithm algorithm) {
    if (kGcryptRefuses && algorithm == HashAlgorithm::Md5) {
        return "MD5 is not available: OpenSSL refused it (unsupported), libgcrypt refused it "
               "(Invalid digest algorithm)";
    }
    return std::nullopt;
}

std::optional<std::string> refusal_reason(EngineOpening opened) {
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        return *reason;
    }
    return std::nullopt;
}

// Without this the other tests would pass vacuously.
TEST(REFUSING_LIBRARIES, TheConfigurationIsInEffect) {
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        SCOPED_TRACE(display_name(algorithm));
        if (algorithm != HashAlgorithm::Crc32) {
            EXPECT_EQ(refusal_reason(open_openssl_engine(algorithm)), "unsupported");
        }
        const bool gcrypt_refuses = kGcryptRefuses && (algorithm == HashAlgorithm::Md5 ||
                                                       algorithm == HashAlgorithm::Blake2);
        EXPECT_EQ(
            refusal_reason(open_gcrypt_engine(algorithm)),
            gcrypt_refuses ? std::optional<std::string>("Invalid digest algorithm") : std::nullopt);
    }
}

// Pressing each button on the Text Hash screen: another library computes the
// digest, or the output is left empty and the status line says why.
TEST(REFUSING_LIBRARIES, TextRoadForEveryAlgorithm) {
    HeadlessUi ui;
    ui.state.input_text = "abc";
    for (const Known& known : kAbc) {
        const std::string caption(display_name(known.algorithm));
        SCOPED_TRACE(caption);
        ui.state.output_text = "earlier digest";
        ASSERT_TRUE(ui.click(caption, WidgetKind::Button));
        if (const auto refusal = refusal_for(known.algorithm)) {
            EXPECT_EQ(ui.state.output_text, "");
            EXPECT_EQ(ui.state.status_message, "Hash generation failed - " + *refusal);
        } else {
            EXPECT_EQ(ui.state.output_text, known.abc);
            EXPECT_EQ(ui.state.status_message, caption + " hash generated");
        }
        EXPECT_FALSE(ui.state.error_message);
    }
}

// The same on the File Hash screen: the worker's result comes back through
// the frame update, a refusal as the usual failure texts, and the buffer is
// made again either way. The frame clock stands still: 0ms.
TEST(REFUSING_LIBRARIES, FileRoadForEveryAlgorithm) {
    test_support::TempDir dir;
    test_support::write_file(dir / "abc.txt", std::as_bytes(std::span("abc", 3)));
    HeadlessUi ui;
    ui.state.mode = Mode::FileHash;
    ui.state.selected_file = dir / "abc.txt";
    ui.state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    ui.state.allocated_buffer_mb = 1;
    for (const Known& known : kAbc) {
        const std::string caption(display_name(known.algorithm));
        SCOPED_TRACE(caption);
        ui.state.output_text = "earlier digest";
        ASSERT_TRUE(ui.click(caption, WidgetKind::Button));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ui.state.is_hashing && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ui.frame();
        }
        ASSERT_FALSE(ui.state.is_hashing);
        if (const auto refusal = refusal_for(known.algorithm)) {
            EXPECT_EQ(ui.state.output_text, "");
            EXPECT_EQ(ui.state.error_message, "Error generating hash: " + *refusal);
            EXPECT_EQ(ui.state.status_message, "Hash generation failed after 0ms - " + *refusal);
        } else {
            EXPECT_EQ(ui.state.output_text, known.abc);
            EXPECT_FALSE(ui.state.error_message);
            EXPECT_EQ(ui.state.status_message, "Hash generation completed in 0ms");
        }
        ASSERT_TRUE(ui.state.work_buffer);
        EXPECT_EQ(ui.state.work_buffer->size(), kBytesPerMb);
        EXPECT_EQ(ui.state.buffer_status, "Successfully allocated 1 MB");
    }
}

}  // namespace
}  // namespace hashgen
