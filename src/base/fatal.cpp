#include "base/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace quillnest {

void fatal(std::string_view message) {
    // Nothing more can be done if even this write fails.
    (void)std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

}  // namespace quillnest
