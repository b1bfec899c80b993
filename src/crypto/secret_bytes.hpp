#pragma once

#include "crypto/locked_page.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quillnest {

// Fixed-size key material, kept on a locked page of its own that is wiped when the key goes
// out of scope.
template <std::size_t Size>
class SecretArray {
  public:
    static constexpr std::size_t size = Size;
    static_assert(Size <= 4096, "a key fits on the smallest page");

    SecretArray() = default;
    SecretArray(const SecretArray& other) { std::ranges::copy(other.bytes(), bytes().begin()); }
    SecretArray& operator=(const SecretArray& other) {
        std::ranges::copy(other.bytes(), bytes().begin());
        return *this;
    }
    // The page changes hands; a moved-from key holds nothing and must only be destroyed.
    SecretArray(SecretArray&&) noexcept = default;
    SecretArray& operator=(SecretArray&&) noexcept = default;
    ~SecretArray() = default;

    [[nodiscard]] std::span<const unsigned char, Size> bytes() const {
        return std::span<const unsigned char, Size>(m_page.data(), Size);
    }
    [[nodiscard]] std::span<unsigned char, Size> bytes() {
        return std::span<unsigned char, Size>(m_page.data(), Size);
    }

  private:
    LockedPage m_page;
};

// The 32-byte key whose presence in the slot means "unlocked".
using DataKey = SecretArray<32>;
// The key derived from the master password that wraps the data key.
using KeyEncryptionKey = SecretArray<32>;

// Variable-length secret bytes (a password, a decrypted plaintext), wiped when they go out of
// scope. The buffer is sized once, so no stale copy is left behind by a reallocation.
class SecretBytes {
  public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size) {}
    explicit SecretBytes(std::span<const unsigned char> bytes)
        : m_bytes(bytes.begin(), bytes.end()) {}
    // Takes the text over and wipes the original.
    static SecretBytes take(std::string& text) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of the text
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        SecretBytes secret(std::span(bytes, text.size()));
        OPENSSL_cleanse(text.data(), text.size());
        text.clear();
        return secret;
    }
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&&) noexcept = default;
    SecretBytes& operator=(SecretBytes&&) = delete;
    ~SecretBytes() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

    [[nodiscard]] std::span<const unsigned char> bytes() const { return m_bytes; }
    [[nodiscard]] std::span<unsigned char> bytes() { return m_bytes; }
    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }

  private:
    std::vector<unsigned char> m_bytes;
};

}  // namespace quillnest
