#include "buffer/work_buffer.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace hashgen {

namespace {

// Below this a block is not worth a huge page of its own.
constexpr std::size_t kHugePageSize = 2 * 1'048'576;

// Makes every page of the fresh mapping resident and zero. The kernel's own
// page clearing (2 MiB at a time with transparent huge pages) is far cheaper
// than faulting the block in page by page with a user-space memset. Returns
// false when the system cannot back the block.
bool fill_with_zeros(std::byte* data, std::size_t size) {
    if (size >= kHugePageSize) {
        // Advisory only: without huge pages the block is still correct.
        (void)::madvise(data, size, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    // A piece at a time: populating holds the process's memory-map lock, and
    // every other thread that maps or frees memory (the UI thread's malloc,
    // the renderer) waits for it. Between pieces they get their turn, so the
    // window keeps drawing while a large block is filled.
    constexpr std::size_t kPopulateStep = 32 * kBytesPerMb;
    std::size_t filled = 0;
    while (filled < size) {
        const std::size_t length = std::min(kPopulateStep, size - filled);
        if (::madvise(data + filled, length, MADV_POPULATE_WRITE) != 0) {
            break;
        }
        filled += length;
    }
    if (filled == size) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
#endif
    // Kernels without populate: write the zeros ourselves.
    std::memset(data, 0, size);
    return true;
}

}  // namespace

WorkBuffer::WorkBuffer(WorkBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

WorkBuffer& WorkBuffer::operator=(WorkBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

WorkBuffer::~WorkBuffer() {
    release();
}

void WorkBuffer::release() noexcept {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
}

WorkBufferOrError create_work_buffer(std::uint64_t mb) {
    constexpr std::uint64_t kMaxBytes =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (mb == 0) {
        return WorkBuffer{};
    }
    // Checked before multiplying, so a huge count cannot wrap to a small one.
    if (mb > kMaxBytes / kBytesPerMb) {
        return std::string(kCapacityErrorText);
    }
    const auto size = static_cast<std::size_t>(mb * kBytesPerMb);

    // An anonymous mapping reports refusal (ENOMEM, also under RLIMIT_AS)
    // instead of ending the program, and comes back page-aligned.
    void* mapping =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return std::string(kAllocatorErrorText);
    }
    auto* data = static_cast<std::byte*>(mapping);
    if (!fill_with_zeros(data, size)) {
        ::munmap(data, size);
        return std::string(kAllocatorErrorText);
    }
    return WorkBuffer(data, size);
}

}  // namespace hashgen
