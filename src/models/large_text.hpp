#pragma once

#include <cstddef>
#include <string>

namespace quillnest {

// An empty string with room for `capacity` bytes. The answers that run to tens of megabytes (a
// whole diary's entries, its export) get fresh memory from the system every time; where the
// system gives huge pages on request, they are asked for, which turns some 17,000 page faults of
// such an answer into a few dozen.
std::string text_with_room(std::size_t capacity);

}  // namespace quillnest
