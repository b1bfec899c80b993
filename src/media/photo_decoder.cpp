#include "media/photo_decoder.hpp"

#include "base/descriptor.hpp"
#include "media/photo_limits.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace quillnest {

namespace {

// More than the two copies of any photo the decoder can make; a child that writes more is not
// the decoder.
constexpr std::size_t largest_output = std::size_t{64} * 1024 * 1024;
// Enough of a file's start to tell its format.
constexpr std::size_t head_bytes = 16;

AppError unreadable(std::string_view reason) {
    return AppError::photo_unreadable(std::string(reason));
}

// What the bytes at the start of the input say, checked here so that a file that is plainly no
// photo never starts a decoder.
Result<void> check_input(std::size_t size, std::string_view head) {
    if (size > photo_max_input_bytes) {
        return unreadable(photo_too_large);
    }
    if (!sniff_image(head)) {
        return unreadable(photo_not_supported);
    }
    return {};
}

// Reads the child's whole output until it closes it, the time is up or it writes too much.
enum class Reading { Done, TimedOut, TooLong, Failed };

Reading read_output(int from, std::chrono::steady_clock::time_point deadline, std::string& out) {
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Reading::TimedOut;
        }
        pollfd waiting{.fd = from, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            return Reading::Failed;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0) {
            return Reading::Done;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return Reading::Failed;
        }
        out.append(buffer.data(), static_cast<std::size_t>(got));
        if (out.size() > largest_output) {
            return Reading::TooLong;
        }
    }
}

Result<pid_t> spawn(const std::filesystem::path& program, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The child starts with every signal at its default and none blocked, whatever the app set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string path = program.string();
    std::string locale = "LC_ALL=C.UTF-8";
    std::array<char*, 2> arguments{path.data(), nullptr};
    std::array<char*, 2> environment{locale.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, path.c_str(), &actions, &attributes, arguments.data(),
                                   environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return unreadable("无法启动解码程序");
    }
    return child;
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

Result<DecodedPhoto> PhotoDecoder::decode_file(const std::filesystem::path& path) const {
    // Without blocking: opening a named pipe would otherwise wait for a writer that never comes.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        return unreadable(errno == ENOENT ? "找不到文件" : "无法打开文件");
    }
    struct stat status{};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return unreadable("不是普通文件");
    }
    std::array<char, head_bytes> head{};
    const ssize_t got = ::pread(file.get(), head.data(), head.size(), 0);
    if (got < 0) {
        return unreadable("无法读取文件");
    }
    TRY(check_input(static_cast<std::size_t>(status.st_size),
                    std::string_view(head.data(), static_cast<std::size_t>(got))));
    return run(file.get());
}

Result<DecodedPhoto> PhotoDecoder::decode_bytes(std::string_view bytes) const {
    TRY(check_input(bytes.size(), bytes.substr(0, head_bytes)));
    const Descriptor memory(::memfd_create("photo", MFD_CLOEXEC));
    if (memory.get() < 0) {
        return unreadable("无法传给解码程序");
    }
    for (std::string_view left = bytes; !left.empty();) {
        const ssize_t wrote = ::write(memory.get(), left.data(), left.size());
        if (wrote < 0 && errno != EINTR) {
            return unreadable("无法传给解码程序");
        }
        left.remove_prefix(wrote > 0 ? static_cast<std::size_t>(wrote) : 0);
    }
    if (::lseek(memory.get(), 0, SEEK_SET) != 0) {
        return unreadable("无法传给解码程序");
    }
    return run(memory.get());
}

Result<DecodedPhoto> PhotoDecoder::run(int input) const {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        return unreadable("无法启动解码程序");
    }
    const Descriptor read_end(ends[0]);
    Descriptor write_end(ends[1]);
    const pid_t child = TRY(spawn(m_program, input, write_end.get()));
    // Only the child holds the writing end now, so its exit ends the output.
    write_end.reset();

    std::string output;
    const Reading reading =
        read_output(read_end.get(), std::chrono::steady_clock::now() + m_wall_time, output);
    if (reading != Reading::Done) {
        ::kill(child, SIGKILL);
    }
    const int status = wait_for(child);
    if (reading == Reading::TimedOut) {
        return unreadable("解码用时过长");
    }
    // Past its processor time the kernel stops the child with SIGXCPU, then SIGKILL.
    if (reading == Reading::Done && WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
        return unreadable("解码用时过长");
    }
    if (reading != Reading::Done || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return unreadable("解码程序意外退出");
    }
    auto photo = read_photo_frame(output);
    if (!photo) {
        return unreadable(photo.error());
    }
    return std::move(*photo);
}

}  // namespace quillnest
