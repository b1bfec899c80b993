// The photo decoder: reads one image on its standard input and writes what is kept of it, or why
// it was refused, to its standard output. It runs as a child of the app under the limits below,
// so that a decoder fault in a hostile file ends this process and never the diary.

#include "base/address_sanitizer.hpp"
#include "media/decoded_photo.hpp"
#include "media/decoder/vips_decode.hpp"
#include "media/photo_limits.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

using namespace quillnest;

void limit(int resource, rlim_t value) {
    const rlimit bounds{.rlim_cur = value, .rlim_max = value};
    if (setrlimit(resource, &bounds) != 0) {
        _exit(EXIT_FAILURE);
    }
}

void apply_limits() {
    // Past the soft limit the kernel sends SIGXCPU, past the hard one SIGKILL.
    const rlimit cpu{.rlim_cur = photo_cpu_seconds, .rlim_max = photo_cpu_seconds + 1};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0) {
        _exit(EXIT_FAILURE);
    }
    // The sanitizers reserve terabytes of address space up front; their builds go without.
    if constexpr (!address_sanitizer) {
        limit(RLIMIT_AS, photo_address_space);
    }
    // No file grows past what the vector code generator maps for its compiled code (64 KB), and
    // a crash leaves no core behind.
    limit(RLIMIT_FSIZE, rlim_t{1} << 20U);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 64);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
}

// Reads the whole input, or one byte more than a photo may have.
bool read_input(std::string& input) {
    std::array<char, std::size_t{1} << 16U> buffer{};
    while (input.size() <= photo_max_input_bytes) {
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        input.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return true;
}

bool write_all(std::string_view output) {
    while (!output.empty()) {
        const ssize_t wrote = write(STDOUT_FILENO, output.data(), output.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        output.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace

int main() {
    apply_limits();
    // Images too large to stream are decoded in memory rather than through temporary files,
    // which this process may not write.
    setenv("VIPS_DISC_THRESHOLD", "100g", 1);
    std::string input;
    if (!read_input(input)) {
        return write_all(frame_refusal("无法读取输入")) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (!start_photo_decoding("quillnest-photo-decoder")) {
        return write_all(frame_refusal("解码库无法启动")) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const auto photo = decode_photo(input);
    const std::string frame = photo ? frame_photo(*photo) : frame_refusal(photo.error());
    return write_all(frame) ? EXIT_SUCCESS : EXIT_FAILURE;
}
