#pragma once

#include <cstddef>
#include <functional>

namespace quillnest {

// How many threads this process may run at once: the cores it is allowed on, at least one.
std::size_t usable_cores();

// Calls `work(worker, index)` once for every index below `count`, on at most `threads` threads
// (the caller's among them), and returns when every call has. `worker`, below `threads`, is the
// same for every call on one thread and differs between threads, so that each can keep things of
// its own. The indices are handed out in runs, so that a call worth microseconds does not cost a
// lock. The first exception a call throws stops the others taking more and is thrown again here
// once all threads are done.
void parallel_for(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t worker, std::size_t index)>& work);

}  // namespace quillnest
