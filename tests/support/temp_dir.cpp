/*
 * Makes a uniquely named folder with mkdtemp and removes it with its contents on destruction. It
 * also offers helpers that write and read whole files as bytes and that make seeded byte patterns
 * for digest tests.
 */
#include "support/temp_dir.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace hashgen::test_support {

TempDir::TempDir() {
    // mkdtemp fills in the six X characters in place, so the string then names the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "hashgen-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    // Traversable by an unprivileged child, such as the engine's permission
    // test runs under another user.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    // Errors are dropped so the removal never throws from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view contents) const {
    const std::filesystem::path file = path_ / name;
    write_file(file, std::as_bytes(std::span(contents)));
    return file;
}

std::vector<std::byte> patterned_bytes(std::size_t count, unsigned seed) {
    std::vector<std::byte> bytes(count);
    // The seed is folded into the starting state, so each seed gives its own sequence for the same
    // count.
    std::uint32_t state = 2463534242u ^ seed;
    for (auto& byte : bytes) {
        // Three shift-and-xor steps move the state on for each byte, and the byte is the state's
        // top 8 bits.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::byte>(state >> 24);
    }
    return bytes;
}

void write_file(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Checked once after the write, which catches a file that could not be opened as well as a
    // failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::byte> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream reads chars, so they are copied into std::byte afterwards.
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

}  // namespace hashgen::test_support
