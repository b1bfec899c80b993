#include "models/large_text.hpp"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace quillnest {

namespace {

// Above the allocator's largest threshold for a mapping of its own, so the advice never reaches
// memory that other allocations share.
constexpr std::size_t large = std::size_t{32} << 20U;

}  // namespace

std::string text_with_room(std::size_t capacity) {
    std::string text;
    text.reserve(capacity);
#ifdef __linux__
    if (capacity >= large) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        char* data = text.data();
        const std::size_t lead = (page - (reinterpret_cast<std::uintptr_t>(data) % page)) % page;
        if (capacity > lead + page) {
            const std::size_t length = (capacity - lead) / page * page;
            // Advice only: where it is not taken, the pages come one at a time as before.
            static_cast<void>(madvise(data + lead, length, MADV_HUGEPAGE));
        }
    }
#endif
    return text;
}

}  // namespace quillnest
