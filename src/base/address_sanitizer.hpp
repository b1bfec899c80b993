#pragma once

// Whether this build runs under AddressSanitizer, which reserves terabytes of address space up
// front, turns locking memory into a call that does nothing and keeps freed memory in quarantine.
// g++ says so with a macro, clang with a feature test.
namespace quillnest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif
#else
inline constexpr bool address_sanitizer = false;
#endif

}  // namespace quillnest
