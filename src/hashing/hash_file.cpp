#include "hashing/hash_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <variant>

#include "hashing/digest/digest_state.hpp"
#include "hashing/hash_input.hpp"

namespace hashgen {

namespace {

// Progress is reported again only once it has risen by this many points.
constexpr float kProgressStep = 0.1f;

float percent_of(std::uint64_t bytes_processed, std::uint64_t file_size) {
    if (file_size == 0) {
        return 0.0f;
    }
    return static_cast<float>(bytes_processed) / static_cast<float>(file_size) * 100.0f;
}

// What hash_file holds while it reads; all three are released together
// before it returns, on every path, so the result is only sent afterwards.
struct HeldResources {
    Sender<ProgressUpdate> progress_sender;
    WorkBuffer buffer;
    FileDescriptor file{-1};

    void release() {
        { auto gone = std::move(progress_sender); }
        file.close();
        { auto gone = std::move(buffer); }
    }
};

FileHashResult read_and_digest(HeldResources& held, std::uint64_t file_size,
                               HashAlgorithm algorithm) {
    const int fd = held.file.get();

    // The whole file is read once, front to back: let readahead run far.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    (void)held.progress_sender.send(ProgressUpdate{0.0f});
    auto opened = DigestState::open(algorithm);
    if (const auto* refusal = std::get_if<DigestRefusal>(&opened)) {
        // No library on this system will compute it (a FIPS-only configuration).
        return HashFailed{refusal_text(*refusal)};
    }
    DigestState& digest = std::get<DigestState>(opened);
    const std::span<std::byte> buffer = held.buffer.bytes();
    std::uint64_t bytes_processed = 0;
    float last_sent_percent = 0.0f;
    for (;;) {
        // One request for the buffer's whole length; a short read is not
        // topped up. An interrupted one (a signal, a FUSE file system) has
        // read nothing and is asked again.
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return os_failure(errno);
        }
        if (count == 0) {
            break;
        }
        const auto n = static_cast<std::size_t>(count);
        bytes_processed += n;
        // While this piece is digested, let the disk fetch the next one: with
        // one large request per pass it would otherwise sit idle meanwhile.
        (void)::posix_fadvise(fd, static_cast<off_t>(bytes_processed),
                              static_cast<off_t>(buffer.size()), POSIX_FADV_WILLNEED);
        digest.feed(buffer.first(n));
        const float percent = percent_of(bytes_processed, file_size);
        if (percent - last_sent_percent >= kProgressStep) {
            (void)held.progress_sender.send(ProgressUpdate{percent});
            last_sent_percent = percent;
        }
    }
    return HashSucceeded{std::move(digest).finish()};
}

}  // namespace

FileHashResult hash_file(const std::filesystem::path& path, HashAlgorithm algorithm,
                         Sender<ProgressUpdate> progress_sender, WorkBuffer buffer) {
    HeldResources held{std::move(progress_sender), std::move(buffer)};
    auto input = open_hash_input(path);
    if (auto* failed = std::get_if<HashFailed>(&input)) {
        held.release();
        return std::move(*failed);
    }
    auto& [file, size] = std::get<HashInput>(input);
    held.file = std::move(file);
    FileHashResult result = read_and_digest(held, size, algorithm);
    held.release();
    return result;
}

}  // namespace hashgen
