// Known-answer tests: every vector file in HASHGEN_VECTORS_DIR (see its
// README.md for the formats), once through digest_text and DigestState as
// the program uses them and once with each library that may compute the
// algorithm, alone: whichever one a CPU makes the choice, its digests are
// the published ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest_test_support.hpp"
#include "hashing/digest/digest_candidates.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen::test_support {
namespace {

// Picks which checker AllVectorsMatch's switch calls; both Monte kinds go to check_monte, which
// tells them apart by this value.
enum class Format {
    LenMsgMd,     // Len / Msg / MD blocks (NIST .rsp, pyca files)
    ShaMonte,     // SHAVS Monte: MD[i] = H(MD[i-3] || MD[i-2] || MD[i-1])
    Sha3Monte,    // SHA-3 Monte: MD = H(MD)
    Blake2Kat,    // in: / hash: pairs
    CrcCatalogue  // description TAB input TAB crc
};

struct VectorFile {
    std::string_view path;  // below HASHGEN_VECTORS_DIR
    HashAlgorithm algorithm;
    Format format;
    // The final count check expects twice this for non-Monte files, and this capped at
    // kMonteCheckpoints for Monte files.
    std::size_t expected_count;  // vectors (or Monte checkpoints) in the file
};

// Each entry becomes one run the program's way plus one run for every candidate that
// digest_candidates lists for its algorithm.
const VectorFile kVectorFiles[] = {
    {"nist-shavs/SHA1ShortMsg.rsp", HashAlgorithm::Sha1, Format::LenMsgMd, 65},
    {"nist-shavs/SHA1LongMsg.rsp", HashAlgorithm::Sha1, Format::LenMsgMd, 64},
    {"nist-shavs/SHA1Monte.rsp", HashAlgorithm::Sha1, Format::ShaMonte, 100},
    {"nist-shavs/SHA224ShortMsg.rsp", HashAlgorithm::Sha224, Format::LenMsgMd, 65},
    {"nist-shavs/SHA224LongMsg.rsp", HashAlgorithm::Sha224, Format::LenMsgMd, 64},
    {"nist-shavs/SHA224Monte.rsp", HashAlgorithm::Sha224, Format::ShaMonte, 100},
    {"nist-shavs/SHA256ShortMsg.rsp", HashAlgorithm::Sha256, Format::LenMsgMd, 65},
    {"nist-shavs/SHA256LongMsg.rsp", HashAlgorithm::Sha256, Format::LenMsgMd, 64},
    {"nist-shavs/SHA256Monte.rsp", HashAlgorithm::Sha256, Format::ShaMonte, 100},
    {"nist-shavs/SHA384ShortMsg.rsp", HashAlgorithm::Sha384, Format::LenMsgMd, 129},
    {"nist-shavs/SHA384LongMsg.rsp", HashAlgorithm::Sha384, Format::LenMsgMd, 128},
    {"nist-shavs/SHA384Monte.rsp", HashAlgorithm::Sha384, Format::ShaMonte, 100},
    {"nist-shavs/SHA512ShortMsg.rsp", HashAlgorithm::Sha512, Format::LenMsgMd, 129},
    {"nist-shavs/SHA512LongMsg.rsp", HashAlgorithm::Sha512, Format::LenMsgMd, 128},
    {"nist-shavs/SHA512Monte.rsp", HashAlgorithm::Sha512, Format::ShaMonte, 100},
    {"nist-sha3/SHA3_256ShortMsg.rsp", HashAlgorithm::Sha3_256, Format::LenMsgMd, 137},
    {"nist-sha3/SHA3_256LongMsg.rsp", HashAlgorithm::Sha3_256, Format::LenMsgMd, 100},
    {"nist-sha3/SHA3_256Monte.rsp", HashAlgorithm::Sha3_256, Format::Sha3Monte, 100},
    {"nist-sha3/SHA3_512ShortMsg.rsp", HashAlgorithm::Sha3_512, Format::LenMsgMd, 73},
    {"nist-sha3/SHA3_512LongMsg.rsp", HashAlgorithm::Sha3_512, Format::LenMsgMd, 100},
    {"nist-sha3/SHA3_512Monte.rsp", HashAlgorithm::Sha3_512, Format::Sha3Monte, 100},
    {"blake2/blake2b-unkeyed-kat.txt", HashAlgorithm::Blake2, Format::Blake2Kat, 256},
    {"blake2/pyca-blake2b.txt", HashAlgorithm::Blake2, Format::LenMsgMd, 7},
    {"md5/pyca-rfc-1321.txt", HashAlgorithm::Md5, Format::LenMsgMd, 7},
    {"crc/crc32-iso-hdlc-vectors.txt", HashAlgorithm::Crc32, Format::CrcCatalogue, 16},
};

// Collects mismatches; reports the first few in full and the rest as a count.
class Mismatches {
  public:
    // Counts every comparison, matching or not, so checked() shows how many vectors the parser
    // reached and not only how many passed.
    void check(const std::string& where, const std::string& actual, const std::string& expected) {
        ++checked_;
        if (actual == expected)
            return;
        // Only the first five mismatches are reported in full; later ones are just counted. With 8
        // mismatches the test shows five detailed failures, then "8 mismatches in all" from the
        // destructor.
        if (++failed_ <= 5) {
            ADD_FAILURE() << where << "\n  actual:   " << actual << "\n  expected: " << expected;
        }
    }
    // check_monte uses this as the COUNT the next checkpoint must carry, and check_blake2_kat uses
    // it to derive the length the next entry's input must have.
    std::size_t checked() const { return checked_; }
    // Runs when the test body's Mismatches leaves scope, so the total is reported even after an
    // early return from a checker.
    ~Mismatches() {
        if (failed_ > 5)
            ADD_FAILURE() << failed_ << " mismatches in all";
    }
    Mismatches() = default;
    Mismatches(const Mismatches&) = delete;
    Mismatches& operator=(const Mismatches&) = delete;

  private:
    std::size_t checked_ = 0;
    std::size_t failed_ = 0;
};

// "Key = value" -> value, if the line has that key.
std::optional<std::string_view> field(std::string_view line, std::string_view key) {
    // Needs the exact key followed by " = ". "Len = 8" with key "Len" gives "8", while "Length =
    // 8" fails because the three characters after "Len" are "gth". "Len = " with nothing after
    // gives an empty value.
    if (line.size() < key.size() + 3 || line.substr(0, key.size()) != key ||
        line.substr(key.size(), 3) != " = ") {
        return std::nullopt;
    }
    return line.substr(key.size() + 3);
}

// How one run computes digests: as the program does (digest_text, and a
// DigestState from its candidates), or with one library's engine alone.
class Road {
  public:
    // An empty `library` means the program's road: digest_text for whole messages and a plain
    // DigestState for pieces.
    Road(HashAlgorithm algorithm, const std::optional<DigestCandidate>& library)
        : algorithm_(algorithm), library_(library) {}

    // Without a library this goes through the one-shot digest_text. With one, it feeds the whole
    // message once into a state opened on that library alone.
    std::string whole(std::span<const std::byte> message) const {
        if (!library_) {
            return digest_text(algorithm_, message);
        }
        DigestState state = open();
        state.feed(message);
        return std::move(state).finish();
    }

    // Three pieces split at message-dependent points; piece sizes 0 included.
    std::string in_pieces(std::span<const std::byte> message) const {
        // Always uses a DigestState, even on the program's road, so each run covers both the
        // one-shot path and the incremental path.
        DigestState state = open();
        // Example for a 10-byte message: first = 3 and second = 10 - 2 = 8, giving pieces of 3, 0,
        // 5 and 2. For a 1-byte message the pieces are 0, 0, 1 and 0. Because n/5 ≤ n/3, second
        // never falls below first, so second - first cannot wrap.
        const std::size_t first = message.size() / 3;
        const std::size_t second = message.size() - message.size() / 5;
        state.feed(message.subspan(0, first));
        // A deliberately empty feed in the middle of the message.
        state.feed(message.subspan(first, 0));
        state.feed(message.subspan(first, second - first));
        state.feed(message.subspan(second));
        return std::move(state).finish();
    }

    // Monte chaining needs raw digest bytes, so the hex text is parsed back. value() throws if the
    // text is not valid hex.
    std::vector<std::byte> digest_bytes(std::span<const std::byte> message) const {
        return parse_hex(whole(message)).value();
    }

  private:
    // A refusal is recorded as a test failure, then the program's default state is returned so the
    // caller can carry on. The test has already failed at that point.
    DigestState open() const {
        if (!library_) {
            return DigestState(algorithm_);
        }
        // A span of exactly one candidate limits opening to that library's engine.
        auto opened = DigestState::open(algorithm_, std::span(&*library_, 1));
        if (auto* refusal = std::get_if<DigestRefusal>(&opened)) {
            ADD_FAILURE() << refusal_text(*refusal);
            return DigestState(algorithm_);
        }
        return std::move(std::get<DigestState>(opened));
    }

    HashAlgorithm algorithm_;
    std::optional<DigestCandidate> library_;
};

// Works as a small state machine. Len starts a vector and drops any earlier Msg, Msg requires a
// preceding Len, and MD requires a Msg and then clears both. Any other line, such as headers,
// comments or blanks, is ignored.
void check_len_msg_md(const VectorFile& file, const Road& road,
                      const std::vector<std::string>& lines, Mismatches& mismatches) {
    std::size_t bits = 0;
    bool have_len = false;
    std::optional<std::vector<std::byte>> message;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = std::string(file.path) + ":" + std::to_string(n + 1);
        if (auto value = field(line, "Len")) {
            std::size_t parsed = 0;
            // Len counts bits. Trailing characters or a number that is not a number stop the file.
            const auto [end, error] =
                std::from_chars(value->data(), value->data() + value->size(), parsed);
            ASSERT_TRUE(error == std::errc() && end == value->data() + value->size()) << where;
            // A Len of 12 would stop here, because messages are built only from whole bytes.
            ASSERT_EQ(parsed % 8, 0U) << where << ": only byte-oriented vectors are expected";
            bits = parsed;
            have_len = true;
            message.reset();
        } else if (auto msg = field(line, "Msg")) {
            ASSERT_TRUE(have_len) << where << ": Msg without Len";
            message = parse_hex(*msg);
            ASSERT_TRUE(message.has_value()) << where << ": bad hex";
            // Hex "00" decodes to one byte, but Len 0 means the empty message, so the byte is
            // dropped.
            if (bits == 0) {
                // "Len = 0" carries "Msg = 00": the empty message.
                ASSERT_EQ(*msg, "00") << where;
                message->clear();
            }
            // For example, Len = 24 requires Msg to decode to exactly 3 bytes.
            ASSERT_EQ(message->size(), bits / 8) << where << ": Msg length disagrees with Len";
        } else if (auto md = field(line, "MD")) {
            ASSERT_TRUE(message.has_value()) << where << ": MD without Msg";
            // The expected text must already have the digest's full hex length, so a truncated MD
            // line fails as a parse error and not as a digest mismatch.
            ASSERT_EQ(md->size(), digest_text_length(file.algorithm)) << where;
            const std::string expected(*md);
            // Two checks per vector: this is where the 2 × expected_count comes from.
            mismatches.check(where + " (whole)", road.whole(*message), expected);
            mismatches.check(where + " (in pieces)", road.in_pieces(*message), expected);
            // Clearing here makes a second MD without a fresh Len and Msg fail.
            have_len = false;
            message.reset();
        }
    }
}

// Monte checkpoints checked: all 100 in the plain build; the first 15 under
// the sanitizers, where each costs ~15 ms.
constexpr std::size_t kMonteCheckpoints = kSanitized ? 15 : 100;

// Each MD line is a checkpoint. It runs 1000 iterations from the current seed, compares the
// result, and the result becomes the seed for the next checkpoint. COUNT values must run 0, 1, 2
// and so on, matching how many checkpoints have been checked so far.
void check_monte(const VectorFile& file, const Road& road, const std::vector<std::string>& lines,
                 Mismatches& mismatches) {
    std::optional<std::vector<std::byte>> seed;
    std::optional<std::size_t> count;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = std::string(file.path) + ":" + std::to_string(n + 1);
        if (auto value = field(line, "Seed")) {
            seed = parse_hex(*value);
            ASSERT_TRUE(seed.has_value()) << where;
        } else if (auto index = field(line, "COUNT")) {
            // stoul throws if COUNT is not a number.
            count = std::stoul(std::string(*index));
            ASSERT_EQ(*count, mismatches.checked()) << where << ": checkpoints out of order";
        } else if (auto md = field(line, "MD")) {
            ASSERT_TRUE(seed.has_value() && count.has_value()) << where;
            std::vector<std::byte> result;
            // a, b and c form a sliding window over the last three digests. For SHA-256 each m is
            // 96 bytes, the concatenation of three 32-byte digests.
            if (file.format == Format::ShaMonte) {
                // MD[0] = MD[1] = MD[2] = seed; M[i] = MD[i-3] || MD[i-2] || MD[i-1].
                std::vector<std::byte> a = *seed;
                std::vector<std::byte> b = *seed;
                std::vector<std::byte> c = *seed;
                std::vector<std::byte> m;
                for (int i = 0; i < 1000; ++i) {
                    m.clear();
                    m.insert(m.end(), a.begin(), a.end());
                    m.insert(m.end(), b.begin(), b.end());
                    m.insert(m.end(), c.begin(), c.end());
                    // Moving shifts the window by one, and the new digest fills c.
                    a = std::move(b);
                    b = std::move(c);
                    c = road.digest_bytes(m);
                }
                result = std::move(c);
            } else {
                // SHA-3 Monte simply hashes the previous digest again, 1000 times per checkpoint.
                result = *seed;
                for (int i = 0; i < 1000; ++i)
                    result = road.digest_bytes(result);
            }
            mismatches.check(where + " (checkpoint " + std::to_string(*count) + ")", to_hex(result),
                             std::string(*md));
            // Once a checkpoint is wrong, every later one would also be wrong, so only the first
            // is reported.
            if (to_hex(result) != *md)
                return;  // every later checkpoint depends on this one
            seed = std::move(result);
            count.reset();
            // Stopping here matches the min(expected_count, kMonteCheckpoints) in the final count
            // check: 15 under sanitizers, otherwise 100.
            if (mismatches.checked() == kMonteCheckpoints)
                return;
        }
    }
}

// Entry k must be k bytes counting up from 00. Its index is checked() / 2, because each earlier
// entry made two checks. For example, the third "in:" line comes after 4 checks, so it must be 00
// 01.
void check_blake2_kat(const VectorFile& file, const Road& road,
                      const std::vector<std::string>& lines, Mismatches& mismatches) {
    std::optional<std::vector<std::byte>> input;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = std::string(file.path) + ":" + std::to_string(n + 1);
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        if (line.rfind("in:\t", 0) == 0) {
            input = parse_hex(std::string_view(line).substr(4));
            ASSERT_TRUE(input.has_value()) << where;
            // Entry i is the bytes 00 01 .. (i-1).
            ASSERT_EQ(input->size(), mismatches.checked() / 2) << where;
            for (std::size_t i = 0; i < input->size(); ++i) {
                ASSERT_EQ(std::to_integer<std::size_t>((*input)[i]), i) << where;
            }
        } else if (line.rfind("hash:\t", 0) == 0) {
            ASSERT_TRUE(input.has_value()) << where << ": hash without in";
            const std::string expected = line.substr(6);
            mismatches.check(where + " (whole)", road.whole(*input), expected);
            mismatches.check(where + " (in pieces)", road.in_pieces(*input), expected);
            input.reset();
        }
    }
}

// Blank lines and '#' lines are skipped. The first tab and the last tab split each line into
// description, input form and CRC, so any tabs inside the input form stay in it. tab2 > tab1
// requires at least two separate tabs.
void check_crc_catalogue(const VectorFile& file, const Road& road,
                         const std::vector<std::string>& lines, Mismatches& mismatches) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = std::string(file.path) + ":" + std::to_string(n + 1);
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.rfind('\t');
        ASSERT_TRUE(tab1 != std::string::npos && tab2 > tab1) << where;
        const std::string_view input_form =
            std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string expected = line.substr(tab2 + 1);
        std::string input;
        // Strips the 7-character `ascii:"` prefix and the closing quote, so `ascii:"123456789"`
        // yields 123456789. The starts-with test runs first, so back() never sees an empty view.
        if (input_form.rfind("ascii:\"", 0) == 0 && input_form.back() == '"') {
            input = input_form.substr(7, input_form.size() - 8);
        } else if (input_form.rfind("hex:", 0) == 0) {
            const auto bytes = parse_hex(input_form.substr(4));
            ASSERT_TRUE(bytes.has_value()) << where;
            input.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        } else if (input_form.rfind("cmd:", 0) == 0) {
            // A shell command whose standard output is the input.
            const auto output = run_shell_command(std::string(input_form.substr(4)));
            // The command's output, byte for byte, is the CRC input.
            ASSERT_TRUE(output.has_value()) << where << ": command failed";
            input = *output;
        } else {
            // FAIL returns from this helper only; the test body stops on HasFatalFailure.
            FAIL() << where << ": unknown input form " << input_form;
        }
        mismatches.check(where + " (whole)", road.whole(as_bytes(input)), expected);
        mismatches.check(where + " (in pieces)", road.in_pieces(as_bytes(input)), expected);
    }
}

// One vector file, read the program's way or by one library alone.
struct VectorRun {
    VectorFile file;
    // Copied into the run, so each parameterised test holds its own candidate.
    std::optional<DigestCandidate> library;  // none: as the program does
};

// For each file the program's run comes first, followed by one run per candidate, in the order
// digest_candidates lists them.
std::vector<VectorRun> every_run() {
    std::vector<VectorRun> runs;
    for (const VectorFile& file : kVectorFiles) {
        runs.push_back({file, std::nullopt});
        for (const DigestCandidate& candidate : digest_candidates(file.algorithm)) {
            runs.push_back({file, candidate});
        }
    }
    return runs;
}

class VectorFileTest : public testing::TestWithParam<VectorRun> {};

// Reads and splits the file, hands the lines to the format's checker, then checks that the checker
// reached as many vectors as the table says.
TEST_P(VectorFileTest, AllVectorsMatch) {
    const VectorFile& file = GetParam().file;
    const Road road(file.algorithm, GetParam().library);
    const auto text = read_file(vector_path(file.path));
    ASSERT_TRUE(text.has_value()) << "cannot read " << vector_path(file.path);
    const std::vector<std::string> lines = split_lines(*text);

    Mismatches mismatches;
    switch (file.format) {
        case Format::LenMsgMd:
            check_len_msg_md(file, road, lines, mismatches);
            break;
        case Format::ShaMonte:
        case Format::Sha3Monte:
            check_monte(file, road, lines, mismatches);
            break;
        case Format::Blake2Kat:
            check_blake2_kat(file, road, lines, mismatches);
            break;
        case Format::CrcCatalogue:
            check_crc_catalogue(file, road, lines, mismatches);
            break;
    }
    // ASSERTs inside the checkers return only from those helpers. Without this stop, a file that
    // failed to parse would also report a confusing count mismatch.
    if (HasFatalFailure())
        return;
    // Two checks per vector, one per Monte checkpoint: a parser that skips
    // vectors fails here.
    const bool monte = file.format == Format::ShaMonte || file.format == Format::Sha3Monte;
    // For example, SHA1ShortMsg.rsp needs 130 checks. SHA1Monte.rsp needs 100 checkpoints in the
    // plain build and 15 under sanitizers.
    EXPECT_EQ(mismatches.checked(),
              monte ? std::min(file.expected_count, kMonteCheckpoints) : 2 * file.expected_count);
}

// Test names may hold only letters, digits and '_'. Every other character becomes '_', so
// "nist-shavs/SHA1Monte.rsp" on the program's road is named nist_shavs_SHA1Monte_rsp_program.
std::string run_test_name(const testing::TestParamInfo<VectorRun>& info) {
    std::string name = std::string(info.param.file.path) + "_" +
                       std::string(info.param.library ? info.param.library->library : "program");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// every_run() is evaluated when tests are registered, so the list of runs follows whatever
// candidates digest_candidates reports for this build.
INSTANTIATE_TEST_SUITE_P(Files, VectorFileTest, testing::ValuesIn(every_run()), run_test_name);

}  // namespace
}  // namespace hashgen::test_support
