#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace hashgen {

inline constexpr std::uint64_t kBytesPerMb = 1'048'576;

// One zero-filled block of exactly MB x 1,048,576 bytes with a single owner.
// Move-only: ownership passes from the allocation worker to the application
// state to the file worker, never shared.
class WorkBuffer {
  public:
    WorkBuffer() = default;  // empty (zero bytes)
    WorkBuffer(WorkBuffer&& other) noexcept;
    WorkBuffer& operator=(WorkBuffer&& other) noexcept;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ~WorkBuffer();

    std::size_t size() const { return size_; }
    std::span<std::byte> bytes() { return {data_, size_}; }
    std::span<const std::byte> bytes() const { return {data_, size_}; }

  private:
    friend std::variant<WorkBuffer, std::string> create_work_buffer(std::uint64_t mb);
    WorkBuffer(std::byte* data, std::size_t size) noexcept : data_(data), size_(size) {}
    void release() noexcept;

    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

// The buffer, or the allocation error text.
using WorkBufferOrError = std::variant<WorkBuffer, std::string>;

inline constexpr const char* kAllocatorErrorText =
    "memory allocation failed because the memory allocator returned an error";
inline constexpr const char* kCapacityErrorText =
    "memory allocation failed because the computed capacity exceeded the collection's maximum";

// Reserves and zero-fills mb x 1,048,576 bytes on the calling thread. A refused
// reservation is returned as an error text, never a fatal error.
WorkBufferOrError create_work_buffer(std::uint64_t mb);

}  // namespace hashgen
