#pragma once

namespace quillnest {

// Marks the process as not dumpable: no core file is written when it crashes, and other
// processes of the same user can neither attach to it nor read its memory through /proc. Both
// front doors call it first, since every unlocked process holds the data key.
void keep_memory_private();

}  // namespace quillnest
