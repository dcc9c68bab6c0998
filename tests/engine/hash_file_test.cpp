#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "buffer/work_buffer.hpp"
#include "hash_run.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"
#include "support/child_process.hpp"
#include "support/loop_device.hpp"
#include "support/temp_dir.hpp"

namespace hashgen {
namespace {

using test_support::describe;
using test_support::run_hash_file;

class HashFile : public ::testing::Test {
  protected:
    std::filesystem::path file_with(std::size_t size, const std::string& name = "data.bin") {
        const auto path = dir / name;
        bytes = test_support::patterned_bytes(size);
        test_support::write_file(path, bytes);
        return path;
    }
    void expect_clean(const test_support::HashRun& run) {
        EXPECT_TRUE(run.progress_sender_released);
        EXPECT_TRUE(run.buffer_released);
        EXPECT_TRUE(run.descriptors_unchanged);
    }

    test_support::TempDir dir;
    std::vector<std::byte> bytes;
};

TEST_F(HashFile, EmptyFileSendsOnlyTheStartAndDigestsZeroBytes) {
    const auto path = file_with(0);
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        SCOPED_TRACE(display_name(algorithm));
        const auto run = run_hash_file(path, algorithm, 1);
        EXPECT_EQ(describe(run.result), "ok " + digest_text(algorithm, std::string_view{}));
        EXPECT_EQ(run.progress, std::vector<float>{0.0f});
        expect_clean(run);
    }
}

TEST_F(HashFile, FileOfExactlyTheBufferLengthIsOneFullRead) {
    const auto path = file_with(kBytesPerMb);
    const auto run = run_hash_file(path, HashAlgorithm::Sha256, 1);
    EXPECT_EQ(describe(run.result), "ok " + digest_text(HashAlgorithm::Sha256, bytes));
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 100.0f}));
    expect_clean(run);
}

// The second read places one byte at the start of a buffer that still holds
// the first read; only that byte may reach the digest.
TEST_F(HashFile, OneByteOverTheBufferFeedsOnlyTheNewByte) {
    const auto path = file_with(kBytesPerMb + 1);
    const auto run = run_hash_file(path, HashAlgorithm::Md5, 1);
    EXPECT_EQ(describe(run.result), "ok " + digest_text(HashAlgorithm::Md5, bytes));
    // 99.9999 after the first read; the last byte adds less than 0.1.
    const float first =
        static_cast<float>(kBytesPerMb) / static_cast<float>(kBytesPerMb + 1) * 100.0f;
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, first}));
    expect_clean(run);
}

TEST_F(HashFile, EveryAlgorithmAndBufferSizeAgreesWithTheWholeDigest) {
    for (std::size_t size : {std::size_t{1}, kBytesPerMb - 1, 5 * kBytesPerMb + 3}) {
        const auto path = file_with(size);
        for (HashAlgorithm algorithm : kAllHashAlgorithms) {
            const std::string expected = "ok " + digest_text(algorithm, bytes);
            for (std::uint64_t buffer_mb : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(display_name(algorithm)) + ", " + std::to_string(size) +
                             " bytes, " + std::to_string(buffer_mb) + " MB buffer");
                const auto run = run_hash_file(path, algorithm, buffer_mb);
                EXPECT_EQ(describe(run.result), expected);
                ASSERT_FALSE(run.progress.empty());
                EXPECT_EQ(run.progress.front(), 0.0f);
                // The last read may add less than a tenth: then 100 is not sent.
                EXPECT_GE(run.progress.back(), 99.9f);
                EXPECT_LE(run.progress.back(), 100.0f);
            }
        }
    }
}

TEST_F(HashFile, NonUtf8FileNameIsOpenedByItsBytes) {
    const auto path = file_with(1000, "bad\xff\xfe.bin");
    const auto run = run_hash_file(path, HashAlgorithm::Sha1, 1);
    EXPECT_EQ(describe(run.result), "ok " + digest_text(HashAlgorithm::Sha1, bytes));
}

// A block device's size comes from the device (fstat says 0): progress runs
// to 100 and the digest is the backing file's.
TEST_F(HashFile, BlockDeviceIsReadToItsRealSize) {
    const auto path = file_with(3 * kBytesPerMb);
    const auto device = test_support::LoopDevice::attach(path);
    if (!device) {
        GTEST_SKIP() << test_support::kNoLoopDevice;
    }
    const auto run = run_hash_file(device->path(), HashAlgorithm::Sha256, 1);
    EXPECT_EQ(describe(run.result), "ok " + digest_text(HashAlgorithm::Sha256, bytes));
    const auto percent = [](std::size_t read) {
        return static_cast<float>(read) / static_cast<float>(3 * kBytesPerMb) * 100.0f;
    };
    EXPECT_EQ(run.progress,
              (std::vector<float>{0.0f, percent(kBytesPerMb), percent(2 * kBytesPerMb),
                                  percent(3 * kBytesPerMb)}));
    expect_clean(run);
}

// 1100 reads of 1 MiB: each adds 0.09 points, so only every second one is
// reported, and the messages stay near a thousand whatever the read count.
TEST_F(HashFile, ProgressIsSentOnlyAfterRisingByATenth) {
    const auto path = dir / "sparse.bin";
    test_support::write_file(path, {});
    ASSERT_EQ(::truncate(path.c_str(), 1100 * kBytesPerMb), 0);

    const auto run = run_hash_file(path, HashAlgorithm::Crc32, 1);
    DigestState zeros(HashAlgorithm::Crc32);
    const std::vector<std::byte> chunk(kBytesPerMb);
    for (int i = 0; i < 1100; ++i) {
        zeros.feed(chunk);
    }
    EXPECT_EQ(describe(run.result), "ok " + std::move(zeros).finish());
    ASSERT_EQ(run.progress.size(), 551u);  // 0.0, then after reads 2, 4, ... 1100
    EXPECT_EQ(run.progress.front(), 0.0f);
    for (std::size_t i = 1; i < run.progress.size(); ++i) {
        ASSERT_GE(run.progress[i] - run.progress[i - 1], 0.1f) << i;
    }
    EXPECT_EQ(run.progress.back(), 100.0f);
    expect_clean(run);
}

// Over 4 GiB, read with the largest buffer: each 2048 MB request comes back
// short (the kernel's per-read limit) and the next pass carries on.
TEST_F(HashFile, SparseFileOverFourGibibytesAgreesWithAnIndependentTool) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "4 GiB of reading is for the plain build";
#endif
    const auto path = dir / "big.bin";
    test_support::write_file(path, {});
    ASSERT_EQ(::truncate(path.c_str(), 4 * 1024 * kBytesPerMb + 1), 0);

    const auto run = run_hash_file(path, HashAlgorithm::Crc32, 2048);
    const auto tool = test_support::run_child({"7z", "h", "-scrcCRC32", path.string()});
    ASSERT_EQ(tool.exit_code, 0);
    std::string tool_crc;
    for (const auto& line : tool.lines) {
        if (line.starts_with("CRC32  for data:")) {
            tool_crc = line.substr(line.find_last_of(' ') + 1);
        }
    }
    std::transform(tool_crc.begin(), tool_crc.end(), tool_crc.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    ASSERT_EQ(tool_crc.size(), 8u);
    EXPECT_EQ(describe(run.result), "ok " + tool_crc);
    // 0.0, then two short reads of 2,147,479,552 bytes, then 8,193 bytes that
    // add less than a tenth.
    ASSERT_EQ(run.progress.size(), 3u);
    EXPECT_FLOAT_EQ(run.progress[1], 2'147'479'552.0f / 4'294'967'297.0f * 100.0f);
    EXPECT_FLOAT_EQ(run.progress[2], 4'294'959'104.0f / 4'294'967'297.0f * 100.0f);
    expect_clean(run);
}

}  // namespace
}  // namespace hashgen
