#pragma once

#include <openssl/crypto.h>

#include <array>
#include <cstddef>
#include <span>

namespace quillnest {

// Fixed-size key material that wipes itself when it goes out of scope or is overwritten.
template <std::size_t Size>
class SecretArray {
  public:
    SecretArray() = default;
    explicit SecretArray(std::span<const unsigned char, Size> bytes) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
    }
    SecretArray(const SecretArray&) = default;
    SecretArray& operator=(const SecretArray&) = default;
    // A moved-from key keeps its bytes until its own destructor wipes them.
    SecretArray(SecretArray&&) noexcept = default;
    SecretArray& operator=(SecretArray&&) noexcept = default;
    ~SecretArray() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

    [[nodiscard]] std::span<const unsigned char, Size> bytes() const { return m_bytes; }
    [[nodiscard]] std::span<unsigned char, Size> bytes() { return m_bytes; }

  private:
    std::array<unsigned char, Size> m_bytes{};
};

// The 32-byte key whose presence in the slot means "unlocked".
using DataKey = SecretArray<32>;

}  // namespace quillnest
