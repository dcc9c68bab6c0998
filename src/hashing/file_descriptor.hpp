/*
 * Move-only owner of one descriptor, where -1 marks the empty state that close, move-out and the
 * destructor all leave behind.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace hashgen {

// Owns one open file descriptor and closes it when dropped.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // A self-move would otherwise close the descriptor and then keep its closed number.
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return fd_; }
    bool is_open() const noexcept { return fd_ >= 0; }

    void close() noexcept {
        if (fd_ >= 0) {
            ::close(fd_);
            // Resetting stops a second close or the destructor from closing a number the process
            // may have reused.
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

}  // namespace hashgen
