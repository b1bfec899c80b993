#include "base/private_memory.hpp"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace quillnest {

void keep_memory_private() {
#ifdef __linux__
    // Cannot fail with these arguments.
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace quillnest
