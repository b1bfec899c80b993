#pragma once

#include "crypto/secret_bytes.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace quillnest {

// The data key as a command holds it: shared with the slot, not copied, so that a command costs
// no page of its own. Locking empties the slot at once; the page is wiped when the last command
// still holding the key ends.
class HeldKey {
  public:
    explicit HeldKey(std::shared_ptr<const DataKey> key) : m_key(std::move(key)) {}

    // NOLINTNEXTLINE(google-explicit-constructor): passed wherever a key is taken
    operator const DataKey&() const { return *m_key; }
    [[nodiscard]] const DataKey& key() const { return *m_key; }
    [[nodiscard]] std::span<const unsigned char, DataKey::size> bytes() const {
        return m_key->bytes();
    }

  private:
    std::shared_ptr<const DataKey> m_key;
};

// The data-key slot: empty means locked, holding a key means unlocked. Its lock is held only
// for the moment it takes to read or replace the key.
class DataKeySlot {
  public:
    [[nodiscard]] std::optional<HeldKey> hold() const;
    [[nodiscard]] bool is_filled() const;
    void fill(const DataKey& key);
    void empty();

  private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const DataKey> m_key;
};

}  // namespace quillnest
