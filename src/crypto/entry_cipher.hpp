#pragma once

#include "base/result.hpp"
#include "crypto/aes_gcm.hpp"
#include "crypto/secret_bytes.hpp"

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// How a sealed value begins; what follows is the padded Base64 of nonce, ciphertext and tag.
inline constexpr std::string_view sealed_prefix = "enc1:";

// Seals and opens the text fields of entries under the data key: AES-256-GCM with a fresh random
// nonce per value. The associated data names the column and the entry, so that a value copied
// into another row or another column does not open. One cipher serves one command at a time.
class EntryCipher {
  public:
    static Result<EntryCipher> create(const DataKey& key);
    // A second cipher under the same key, for opening values on another thread.
    [[nodiscard]] Result<EntryCipher> twin() const;

    // The stored form of `text` for `column` of the entry `id`.
    Result<std::string> seal(std::string_view text, std::string_view id, std::string_view column);

    // The text of a stored value, valid until the next call, or why it does not open: not a
    // sealed value, damaged, moved from elsewhere or sealed under another key.
    std::expected<std::string_view, std::string> open(std::string_view stored, std::string_view id,
                                                      std::string_view column);

  private:
    EntryCipher(AesGcm sealer, AesGcm opener)
        : m_sealer(std::move(sealer)), m_opener(std::move(opener)) {}

    // The column and the entry, kept apart by a NUL that no column name contains.
    const std::string& associated_data(std::string_view id, std::string_view column);

    // Hands out nonces from a buffer filled by the system's random source, which gives at most
    // 256 bytes a call: sealing a large diary would otherwise cost a system call a value.
    std::span<const unsigned char, AesGcm::nonce_bytes> next_nonce();

    AesGcm m_sealer;
    AesGcm m_opener;
    std::array<unsigned char, AesGcm::nonce_bytes * 21> m_nonces{};
    std::size_t m_nonces_used = m_nonces.size();
    // Reused from value to value, so that opening a long list allocates almost nothing.
    std::string m_associated;
    std::vector<unsigned char> m_sealed;
    std::string m_text;
};

}  // namespace quillnest
