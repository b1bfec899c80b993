/*
 * Puts a thin layer between SQLite and the platform's file access so that writes can be made to
 * fail on demand. The constructor registers the layer as default, shim_open opens the real file in
 * memory behind its own record, and shim_methods then receives SQLite's calls. Only writes are
 * charged against the shared budget; the rest is forwarded unchanged.
 */
#include "failing_vfs.hpp"

#include <stdexcept>

namespace quillnest::testing {

namespace {

// Can't be reached by counting down, since spend subtracts only what is left and stops at 0 or
// above.
constexpr std::int64_t unlimited = -1;

// SQLite calls the VFS without a context pointer, so the budget is process-wide; only one
// FailingVfs exists at a time.
std::atomic<std::int64_t> budget{unlimited};
std::atomic<int> failure_code{SQLITE_FULL};

// Our file record, with the real file's record right behind it in the same allocation.
struct ShimFile {
    // Must stay the first member, because SQLite passes a sqlite3_file pointer that real_of casts
    // to ShimFile.
    sqlite3_file base;
};

sqlite3_file* real_of(sqlite3_file* file) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): SQLite's layout for shims
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<ShimFile*>(file) + 1);
}

// Charges a write in full or refuses it without charging. With a budget of 5000, a 4096-byte write
// leaves 904; a second one is refused, and the 904 stay available to smaller writes.
bool spend(int bytes) {
    std::int64_t left = budget.load();
    while (left != unlimited) {
        if (left < bytes) {
            return false;
        }
        // On failure this reloads left, so the loop decides again on the current budget, including
        // one just set to unlimited.
        if (budget.compare_exchange_weak(left, left - bytes)) {
            return true;
        }
    }
    return true;
}

int shim_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (!spend(amount)) {
        return failure_code.load();
    }
    sqlite3_file* real = real_of(file);
    return real->pMethods->xWrite(real, data, amount, offset);
}

// Every other method goes straight to the real file.
template <auto Member, typename... Args>
int forward(sqlite3_file* file, Args... args) {
    sqlite3_file* real = real_of(file);
    return (real->pMethods->*Member)(real, args...);
}

int shim_close(sqlite3_file* file) {
    return forward<&sqlite3_io_methods::xClose>(file);
}

// Written out because xShmBarrier returns void, while forward returns an int.
void shim_barrier(sqlite3_file* file) {
    sqlite3_file* real = real_of(file);
    real->pMethods->xShmBarrier(real);
}

const sqlite3_io_methods shim_methods = {
    .iVersion = 3,
    .xClose = shim_close,
    .xRead = forward<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
    .xWrite = shim_write,
    .xTruncate = forward<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    .xSync = forward<&sqlite3_io_methods::xSync, int>,
    .xFileSize = forward<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    .xLock = forward<&sqlite3_io_methods::xLock, int>,
    .xUnlock = forward<&sqlite3_io_methods::xUnlock, int>,
    .xCheckReservedLock = forward<&sqlite3_io_methods::xCheckReservedLock, int*>,
    .xFileControl = forward<&sqlite3_io_methods::xFileControl, int, void*>,
    .xSectorSize = forward<&sqlite3_io_methods::xSectorSize>,
    .xDeviceCharacteristics = forward<&sqlite3_io_methods::xDeviceCharacteristics>,
    .xShmMap = forward<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
    .xShmLock = forward<&sqlite3_io_methods::xShmLock, int, int, int>,
    .xShmBarrier = shim_barrier,
    .xShmUnmap = forward<&sqlite3_io_methods::xShmUnmap, int>,
    .xFetch = forward<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>,
    .xUnfetch = forward<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>,
};

int shim_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
    auto* real_vfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
    sqlite3_file* real = real_of(file);
    const int rc = real_vfs->xOpen(real_vfs, name, real, flags, out_flags);
    // SQLite calls xClose on any file whose pMethods is set, even after a failed open, so it must
    // be null then.
    file->pMethods = (rc == SQLITE_OK && real->pMethods != nullptr) ? &shim_methods : nullptr;
    return rc;
}

}  // namespace

// The default VFS has to be looked up before registering, or the lookup would find this one.
FailingVfs::FailingVfs() : m_real(sqlite3_vfs_find(nullptr)) {
    if (m_real == nullptr || m_real->iVersion < 1) {
        throw std::runtime_error("no default VFS");
    }
    // Everything but opening is the real VFS's own.
    m_vfs = *m_real;
    m_vfs.zName = "quillnest-failing";
    // SQLite allocates this many bytes per open file, so it must cover both records.
    m_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + m_real->szOsFile;
    m_vfs.pAppData = m_real;
    m_vfs.xOpen = shim_open;
    // The budget is global and could still hold a limit from earlier use.
    heal();
    sqlite3_vfs_register(&m_vfs, 1);
}

// Connections must be closed before this runs, as they keep using m_vfs. Registering the real VFS
// with 1 makes it the default again.
FailingVfs::~FailingVfs() {
    heal();
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_real, 1);
}

void FailingVfs::fail_after(std::int64_t bytes, int code) {
    // Stored before the budget, so a write refused under the new limit already finds the new code.
    failure_code = code;
    budget = bytes;
}

void FailingVfs::heal() {
    budget = unlimited;
}

}  // namespace quillnest::testing
