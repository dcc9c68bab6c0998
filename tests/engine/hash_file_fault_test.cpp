#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "buffer/work_buffer.hpp"
#include "hash_run.hpp"
#include "hashing/file_descriptor.hpp"
#include "hashing/file_worker.hpp"
#include "hashing/hash_file.hpp"
#include "support/child_process.hpp"
#include "support/loop_device.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"

namespace hashgen {
namespace {

using test_support::describe;
using test_support::run_hash_file;
using namespace std::chrono_literals;

// Ordinal of MD5 as the probe takes it on its command line.
const std::string kMd5 = std::to_string(static_cast<int>(HashAlgorithm::Md5));

class HashFileFault : public ::testing::Test {
  protected:
    std::filesystem::path file_with(std::size_t size) {
        const auto path = dir / "data.bin";
        bytes = test_support::patterned_bytes(size);
        test_support::write_file(path, bytes);
        return path;
    }
    std::string md5_of_first(std::size_t count) const {
        return digest_text(HashAlgorithm::Md5, std::span(bytes).first(count));
    }

    test_support::TempDir dir;
    std::vector<std::byte> bytes;
};

TEST_F(HashFileFault, MissingFileFailsBeforeAnyProgress) {
    const auto run = run_hash_file(dir / "gone.bin", HashAlgorithm::Sha256, 1);
    EXPECT_EQ(describe(run.result), "error No such file or directory (os error 2)");
    EXPECT_TRUE(run.progress.empty());
    EXPECT_TRUE(run.progress_sender_released);
    EXPECT_TRUE(run.buffer_released);
    EXPECT_TRUE(run.descriptors_unchanged);
}

// hash_file on a thread of its own: a call that blocks or never ends stops
// the test program with a message rather than hanging it.
test_support::HashRun run_within_seconds(const std::filesystem::path& path) {
    auto run = std::async(std::launch::async, run_hash_file, path, HashAlgorithm::Sha256, 1);
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "hash_file(%s) has not returned after 10 s\n", path.c_str());
        std::_Exit(1);
    }
    return run.get();
}

// Only inputs that end are read: a directory fails with its errno's text,
// anything that may never end (a device that streams, a FIFO, a socket) with
// a text of its own; both at once, before any progress, without blocking.
TEST_F(HashFileFault, InputsThatCannotEndFailAtOnceWithoutProgress) {
    const std::string not_a_file = "error Not a regular file or block device";
    const auto lonely_fifo = dir / "no-writer.fifo";
    ASSERT_EQ(::mkfifo(lonely_fifo.c_str(), 0600), 0);
    // A FIFO with a writer that has already written: opening it would not
    // block, reading it would.
    const auto fed_fifo = dir / "writer.fifo";
    ASSERT_EQ(::mkfifo(fed_fifo.c_str(), 0600), 0);
    const FileDescriptor writer(::open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(writer.is_open());
    ASSERT_EQ(::write(writer.get(), "abc", 3), 3);
    // A listening socket.
    const auto socket_path = dir / "listening.socket";
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof(address.sun_path));
    socket_path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              0);
    ASSERT_EQ(::listen(socket.get(), 1), 0);

    const struct {
        std::filesystem::path path;
        std::string expected;
    } cases[] = {
        {dir.path(), "error Is a directory (os error 21)"},
        {lonely_fifo, not_a_file},
        {fed_fifo, not_a_file},
        {socket_path, not_a_file},
        {"/dev/zero", not_a_file},
        {"/dev/urandom", not_a_file},
        {"/dev/null", not_a_file},
    };
    for (const auto& input : cases) {
        SCOPED_TRACE(input.path);
        const auto run = run_within_seconds(input.path);
        EXPECT_EQ(describe(run.result), input.expected);
        EXPECT_TRUE(run.progress.empty());
        EXPECT_TRUE(run.progress_sender_released);
        EXPECT_TRUE(run.buffer_released);
        EXPECT_TRUE(run.descriptors_unchanged);
    }
}

// What the kernel says a process is waiting in ("wait_for_partner": opening
// a FIFO that nobody has opened from the other end).
std::string waiting_in(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    std::getline(wchan, name);
    return name;
}

// A producer writing into a FIFO waits in open() for a reader. Refusing the
// FIFO must not be that reader: opening it would release the producer, and
// closing it then would kill the producer with SIGPIPE.
TEST_F(HashFileFault, RefusedFifoLeavesAWriterWaitingInOpenUntouched) {
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test_support::ChildProcess producer({"sh", "-c", "printf abc > \"$0\"", fifo.string()},
                                        test_support::c_locale_environment());
    ASSERT_TRUE(test_support::wait_until(
        [&] { return waiting_in(producer.pid()) == "wait_for_partner"; }, 10s))
        << "the producer never waited in open: " << waiting_in(producer.pid());

    const auto run = run_within_seconds(fifo);
    EXPECT_EQ(describe(run.result), "error Not a regular file or block device");
    EXPECT_TRUE(run.descriptors_unchanged);

    ASSERT_FALSE(producer.wait_for_exit(300ms)) << "the producer was let go";
    ASSERT_EQ(waiting_in(producer.pid()), "wait_for_partner");
    // Its real reader comes (the producer is there, so this open does not
    // wait) and gets everything it writes.
    const FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(reader.is_open());
    std::string received;
    char piece[16];
    for (ssize_t n; (n = ::read(reader.get(), piece, sizeof piece)) > 0;) {
        received.append(piece, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(received, "abc");
    const auto status = producer.wait_for_exit(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited) << "killed by signal " << status->code;
    EXPECT_EQ(status->code, 0);
}

// The processes a process has started.
std::vector<pid_t> children_of(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream list(task + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) {
        children.push_back(child);
    }
    return children;
}

// Whether the process holds a descriptor of this path (O_PATH ones too).
bool holds(pid_t pid, const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(fd.path(), error) == path) {
            return true;
        }
    }
    return false;
}

// The probe's command hashing `path` (MD5, 1 MB buffer), after `prefix`.
std::vector<std::string> probe_command(const std::filesystem::path& path,
                                       std::vector<std::string> prefix = {}) {
    for (std::string word : {test_support::engine_probe_path(), std::string("hash"), kMd5,
                             std::string("1"), path.string()}) {
        prefix.push_back(std::move(word));
    }
    return prefix;
}

// The probe under strace, which holds it for two seconds right after it has
// found `path`, before it opens it for reading. `command` comes from
// probe_command.
std::unique_ptr<test_support::ChildProcess> probe_held_after_its_check(
    const std::filesystem::path& path, const std::vector<std::string>& command) {
    std::vector<std::string> argv{"strace", "-f",
                                  "-o",     "/dev/null",
                                  "-P",     path.string(),
                                  "-e",     "trace=openat",
                                  "-e",     "inject=openat:delay_exit=2000000:when=1"};
    argv.insert(argv.end(), command.begin(), command.end());
    return std::make_unique<test_support::ChildProcess>(
        test_support::kPipedOutput, argv,
        test_support::c_locale_environment({test_support::without_leak_check()}));
}

// Whether the held probe (strace's first child) has found the file within 10 s.
bool found(test_support::ChildProcess& probe, const std::filesystem::path& path) {
    return test_support::wait_until(
        [&] {
            const auto children = children_of(probe.pid());
            return !children.empty() && holds(children.front(), path);
        },
        10s);
}

// Every line the probe writes, to its end.
std::vector<std::string> all_lines(test_support::ChildProcess& probe) {
    std::vector<std::string> lines;
    while (auto line = probe.read_line()) {
        lines.push_back(*line);
    }
    return lines;
}

// strace holds the probe for two seconds right after it has found the file,
// before it opens it for reading; meanwhile a FIFO whose producer waits in
// open is renamed over the path. What is hashed is the file that was
// checked, and the producer is not touched.
TEST_F(HashFileFault, PathReplacedBetweenItsCheckAndItsOpeningHashesTheFileChecked) {
    const auto path = file_with(1000);
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test_support::ChildProcess producer({"sh", "-c", "printf abc > \"$0\"", fifo.string()},
                                        test_support::c_locale_environment());
    ASSERT_TRUE(test_support::wait_until(
        [&] { return waiting_in(producer.pid()) == "wait_for_partner"; }, 10s));

    const auto probe = probe_held_after_its_check(path, probe_command(path));
    ASSERT_TRUE(found(*probe, path)) << "the probe never found the file";
    ASSERT_EQ(::rename(fifo.c_str(), path.c_str()), 0);

    const std::vector<std::string> lines = all_lines(*probe);
    EXPECT_EQ(probe->wait(), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"progress 0.000000", "progress 100.000000",
                                               "ok " + md5_of_first(1000)}));
    EXPECT_FALSE(producer.wait_for_exit(300ms)) << "the producer was let go";
    EXPECT_EQ(waiting_in(producer.pid()), "wait_for_partner");
}

// Where /proc lists none of the command's descriptors, as in a container or
// chroot without /proc: in a mount namespace of its own, an empty folder
// covers its /proc/<pid>/fd (the rest of /proc stays, for the sanitizers).
const std::vector<std::string> kWithoutProcDescriptors{
    "unshare", "--mount", "sh", "-c", "mount -t tmpfs none /proc/$$/fd && exec \"$0\" \"$@\""};

// Without /proc the checked path is opened again by name. The file is hashed
// as with /proc; a FIFO without a writer renamed over the path while strace
// holds the probe after its check is opened without waiting for a writer,
// seen to be another file and refused at the next check.
TEST_F(HashFileFault, WithoutProcAFifoRenamedOverThePathIsNotWaitedOn) {
    std::vector<std::string> try_it = kWithoutProcDescriptors;
    try_it.push_back("true");
    if (test_support::run_command(try_it, {}).status.code != 0) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    const auto path = file_with(1000);
    const auto plain = test_support::run_child(probe_command(path, kWithoutProcDescriptors),
                                               {test_support::without_leak_check()});
    EXPECT_EQ(plain.lines, (std::vector<std::string>{"progress 0.000000", "progress 100.000000",
                                                     "ok " + md5_of_first(1000)}));

    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto probe =
        probe_held_after_its_check(path, probe_command(path, kWithoutProcDescriptors));
    ASSERT_TRUE(found(*probe, path)) << "the probe never found the file";
    ASSERT_EQ(::rename(fifo.c_str(), path.c_str()), 0);

    // A probe waiting in open for a writer is given one after 10 s, so that
    // the test ends.
    std::atomic<bool> finished{false};
    std::atomic<bool> writer_given{false};
    std::thread watchdog([&] {
        if (!test_support::wait_until([&] { return finished.load(); }, 10s)) {
            writer_given = true;
            const FileDescriptor writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
    });
    const std::vector<std::string> lines = all_lines(*probe);
    finished = true;
    watchdog.join();
    EXPECT_EQ(probe->wait(), 0);
    EXPECT_FALSE(writer_given) << "the probe waited in open for a writer";
    EXPECT_EQ(lines, std::vector<std::string>{"error Not a regular file or block device"});
}

// A process holding a write lease on a file (as a file server caching its
// writes does) is told when someone opens the file, finishes its writes and
// lets go. The hash waits for that and digests what the holder left, rather
// than failing with EAGAIN.
TEST_F(HashFileFault, FileUnderALeaseIsHashedOnceTheHolderLetsGo) {
    const auto path = file_with(kBytesPerMb);
    const std::vector<std::byte> final_bytes = test_support::patterned_bytes(kBytesPerMb, 7);
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const FileDescriptor ready_read(ready[0]);
    FileDescriptor ready_write(ready[1]);
    sigset_t break_signal;
    sigemptyset(&break_signal);
    sigaddset(&break_signal, SIGIO);

    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only async-signal-safe calls in the forked copy of the test.
        ::sigprocmask(SIG_BLOCK, &break_signal, nullptr);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        const char answer = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'R' : 'E';
        (void)::write(ready_write.get(), &answer, 1);
        const timespec patience{20, 0};
        if (answer != 'R' || ::sigtimedwait(&break_signal, nullptr, &patience) != SIGIO) {
            ::_exit(1);
        }
        const bool written = ::pwrite(fd, final_bytes.data(), final_bytes.size(), 0) ==
                             static_cast<ssize_t>(final_bytes.size());
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::_exit(written ? 0 : 2);
    }
    ready_write.close();
    char answer = 0;
    ASSERT_EQ(::read(ready_read.get(), &answer, 1), 1);
    if (answer != 'R') {
        ::waitpid(holder, nullptr, 0);
        GTEST_SKIP() << "no write lease can be taken here (/proc/sys/fs/leases-enable)";
    }

    const auto run = run_within_seconds(path);
    EXPECT_EQ(describe(run.result), "ok " + digest_text(HashAlgorithm::Sha256, final_bytes));
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 100.0f}));
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A block device with nothing behind it (here a loop device over an empty
// file; likewise a card reader without a card opened non-blocking) has no
// bytes to read: its digest of nothing is not passed off as a hash.
TEST_F(HashFileFault, BlockDeviceOfNoBytesFailsAsHavingNoMedium) {
    const auto path = file_with(0);
    const auto device = test_support::LoopDevice::attach(path);
    if (!device) {
        GTEST_SKIP() << test_support::kNoLoopDevice;
    }
    const auto run = run_within_seconds(device->path());
    EXPECT_EQ(describe(run.result), "error No medium found (os error 123)");
    EXPECT_TRUE(run.progress.empty());
    EXPECT_TRUE(run.buffer_released);
    EXPECT_TRUE(run.descriptors_unchanged);
}

// Root reads any file, so the probe runs as an unprivileged user.
TEST_F(HashFileFault, UnreadableFileFailsWithPermissionDenied) {
    const auto path = file_with(100);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto child = test_support::run_child({"setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups", test_support::engine_probe_path(),
                                                "hash", kMd5, "1", path.string()});
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.lines, std::vector<std::string>{"error Permission denied (os error 13)"});
}

// The probe hashing `path` while strace fails reads of this one file as
// `fault` says ("error=EIO:when=2").
test_support::ChildResult hash_with_read_fault(const std::filesystem::path& path,
                                               const std::string& fault) {
    return test_support::run_child(
        probe_command(path, {"strace", "-f", "-o", "/dev/null", "-P", path.string(), "-e",
                             "trace=read", "-e", "inject=read:" + fault}),
        {test_support::without_leak_check()});
}

// strace fails the second read of this one file with EIO.
TEST_F(HashFileFault, ReadErrorMidFileEndsTheJobWithTheErrorText) {
    const auto path = file_with(2 * kBytesPerMb);
    const auto child = hash_with_read_fault(path, "error=EIO:when=2");
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.lines, (std::vector<std::string>{"progress 0.000000", "progress 50.000000",
                                                     "error Input/output error (os error 5)"}));
}

// strace interrupts the second and third reads of this one file (EINTR, as a
// signal without SA_RESTART or a FUSE file system gives): they are asked
// again, and the whole file is hashed.
TEST_F(HashFileFault, InterruptedReadsAreRetried) {
    const auto path = file_with(2 * kBytesPerMb);
    const auto child = hash_with_read_fault(path, "error=EINTR:when=2..3");
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.lines, (std::vector<std::string>{"progress 0.000000", "progress 50.000000",
                                                     "progress 100.000000",
                                                     "ok " + md5_of_first(2 * kBytesPerMb)}));
}

// strace holds the second read of the file for two seconds; the test changes
// the file in that pause, right after the first read's progress arrived.
class FileChangedDuringRead : public HashFileFault {
  protected:
    std::vector<std::string> hash_while(std::size_t size,
                                        const std::function<void(const std::string&)>& change) {
        const auto path = file_with(size);
        test_support::ChildProcess child(
            test_support::kPipedOutput,
            {"strace", "-f", "-o", "/dev/null", "-P", path.string(), "-e", "trace=read", "-e",
             "inject=read:delay_enter=2000000:when=2", test_support::engine_probe_path(), "hash",
             kMd5, "1", path.string()},
            test_support::c_locale_environment({test_support::without_leak_check()}));
        std::vector<std::string> lines;
        while (auto line = child.read_line()) {
            lines.push_back(*line);
            if (lines.size() == 2) {
                change(path.string());
            }
        }
        EXPECT_EQ(child.wait(), 0);
        return lines;
    }
};

TEST_F(FileChangedDuringRead, TruncatedFileEndsEarlyBelowOneHundred) {
    const auto lines = hash_while(4 * kBytesPerMb, [](const std::string& path) {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(3 * kBytesPerMb / 2)), 0);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"progress 0.000000", "progress 25.000000",
                                               "progress 37.500000",
                                               "ok " + md5_of_first(3 * kBytesPerMb / 2)}));
}

TEST_F(FileChangedDuringRead, GrownFileIsReadToItsNewEndAboveOneHundred) {
    std::vector<std::byte> appended;
    const auto lines = hash_while(2 * kBytesPerMb, [&](const std::string& path) {
        appended = test_support::patterned_bytes(kBytesPerMb + 10, 2);
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(appended.data()),
                  static_cast<std::streamsize>(appended.size()));
    });
    std::vector<std::byte> whole = bytes;
    whole.insert(whole.end(), appended.begin(), appended.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"progress 0.000000", "progress 50.000000",
                                               "progress 100.000000", "progress 150.000000",
                                               "ok " + digest_text(HashAlgorithm::Md5, whole)}));
}

// Nobody listens any more: the worker still reads to the end, releases
// everything and ends.
TEST_F(HashFileFault, WorkerWithDroppedReceiversFinishesAndEnds) {
    const auto path = file_with(3 * kBytesPerMb);
    auto buffer = std::get<WorkBuffer>(create_work_buffer(1));
    const void* block = buffer.bytes().data();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    { auto gone = std::move(progress_receiver); }
    { auto gone = std::move(result_receiver); }
    const std::size_t descriptors = test_support::open_descriptor_count();

    std::thread worker(run_file_worker, path, HashAlgorithm::Sha512, std::move(buffer),
                       std::move(progress_sender), std::move(result_sender));
    worker.join();
    EXPECT_FALSE(test_support::is_mapped(block));
    EXPECT_EQ(test_support::open_descriptor_count(), descriptors);
}

// By the time the result can be received, the buffer, the file and the
// progress channel are all gone, and exactly one result comes.
TEST_F(HashFileFault, WorkerReleasesEverythingBeforeItsOneResult) {
    const auto path = file_with(3 * kBytesPerMb);
    auto buffer = std::get<WorkBuffer>(create_work_buffer(2));
    const void* block = buffer.bytes().data();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    const std::size_t descriptors = test_support::open_descriptor_count();

    std::thread worker(run_file_worker, path, HashAlgorithm::Sha512, std::move(buffer),
                       std::move(progress_sender), std::move(result_sender));
    std::optional<FileHashResult> result;
    while (!(result = result_receiver.try_receive())) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(test_support::is_mapped(block));
    EXPECT_EQ(test_support::open_descriptor_count(), descriptors);
    std::vector<float> progress;
    while (auto update = progress_receiver.try_receive()) {
        progress.push_back(update->percent);
    }
    EXPECT_EQ(progress_receiver.status(), ReceiveStatus::Disconnected);
    const float two_thirds =
        static_cast<float>(2 * kBytesPerMb) / static_cast<float>(3 * kBytesPerMb) * 100.0f;
    EXPECT_EQ(progress, (std::vector<float>{0.0f, two_thirds, 100.0f}));
    EXPECT_EQ(describe(*result), "ok " + digest_text(HashAlgorithm::Sha512, bytes));
    worker.join();
    EXPECT_FALSE(result_receiver.try_receive());
    EXPECT_EQ(result_receiver.status(), ReceiveStatus::Disconnected);
}

}  // namespace
}  // namespace hashgen
