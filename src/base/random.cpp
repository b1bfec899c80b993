/*
 * Fills a buffer piece by piece with getentropy and ends the process when that fails.
 */
#include "base/random.hpp"

#include "base/fatal.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace quillnest {

void fill_random(std::span<unsigned char> buffer) {
    // getentropy refuses more than 256 bytes a call, so 600 bytes are fetched as 256, 256 and 88.
    constexpr std::size_t most_per_call = 256;
    while (!buffer.empty()) {
        const std::size_t count = std::min(buffer.size(), most_per_call);
        if (getentropy(buffer.data(), count) != 0) {
            // NOLINTNEXTLINE(concurrency-mt-unsafe): the process ends right here
            fatal(std::string("系统随机数源不可用: ") + std::strerror(errno));
        }
        buffer = buffer.subspan(count);
    }
}

}  // namespace quillnest
