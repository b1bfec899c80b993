#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>

namespace quillnest::testing {

// A SQLite VFS over the platform's own that lets writes through until a byte budget is spent,
// then fails every write with a chosen code, as a full disk or a failing drive would. While it
// exists it is the default VFS, so every connection the process opens goes through it.
class FailingVfs {
  public:
    FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;
    FailingVfs(FailingVfs&&) = delete;
    FailingVfs& operator=(FailingVfs&&) = delete;
    ~FailingVfs();

    // From now on, `bytes` more bytes are written, then each write fails with `code`.
    void fail_after(std::int64_t bytes, int code);
    // Writes succeed again.
    void heal();

  private:
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_real;
};

}  // namespace quillnest::testing
