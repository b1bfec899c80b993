/*
 * Maps one private page per object directly from the system and gives it back in release(), where
 * a null pointer means that there is no page to give back.
 */
#include "crypto/locked_page.hpp"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace quillnest {

namespace {

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

LockedPage::LockedPage() {
    void* mapped =
        ::mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Both are best effort, as the class says; the page is usable either way.
    (void)::mlock(mapped, page_size());
#ifdef MADV_DONTDUMP
    (void)::madvise(mapped, page_size(), MADV_DONTDUMP);
#endif
    m_page = static_cast<unsigned char*>(mapped);
}

LockedPage::LockedPage(LockedPage&& other) noexcept
    : m_page(std::exchange(other.m_page, nullptr)) {}

LockedPage& LockedPage::operator=(LockedPage&& other) noexcept {
    // Assigning a page to itself would otherwise wipe and unmap the very page being kept.
    if (this != &other) {
        release();
        m_page = std::exchange(other.m_page, nullptr);
    }
    return *this;
}

LockedPage::~LockedPage() {
    release();
}

void LockedPage::release() noexcept {
    if (m_page == nullptr) {
        return;
    }
    // The wipe comes first, while the page is still mapped and locked. OPENSSL_cleanse is used
    // because a compiler may drop a plain memset on memory that is not read again.
    OPENSSL_cleanse(m_page, page_size());
    (void)::munlock(m_page, page_size());
    (void)::munmap(m_page, page_size());
    m_page = nullptr;
}

}  // namespace quillnest
