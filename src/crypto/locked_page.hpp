#pragma once

#include <cstddef>

namespace quillnest {

// One page of memory of its own for secret bytes: locked against being swapped out and left out
// of core dumps where the system allows it, and wiped before it is given back. Neither lock is
// required: an unprivileged process may have used up its lockable memory, and a system may not
// know the advice; the page then holds its bytes like any other memory.
class LockedPage {
  public:
    // Zeroed. Throws std::bad_alloc when no page can be mapped.
    LockedPage();
    LockedPage(const LockedPage&) = delete;
    LockedPage& operator=(const LockedPage&) = delete;
    // The page changes hands; the page moved from holds nothing and must only be destroyed.
    LockedPage(LockedPage&& other) noexcept;
    LockedPage& operator=(LockedPage&& other) noexcept;
    ~LockedPage();

    [[nodiscard]] unsigned char* data() const { return m_page; }

  private:
    void release() noexcept;

    unsigned char* m_page = nullptr;
};

}  // namespace quillnest
