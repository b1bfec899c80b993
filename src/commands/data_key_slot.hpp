#pragma once

#include "crypto/secret_bytes.hpp"

#include <mutex>
#include <optional>

namespace quillnest {

// The data-key slot: empty means locked, holding a key means unlocked. Its lock is held only
// for the moment it takes to read or replace the key.
class DataKeySlot {
  public:
    [[nodiscard]] std::optional<DataKey> copy() const;
    [[nodiscard]] bool is_filled() const;
    void fill(const DataKey& key);
    void empty();

  private:
    mutable std::mutex m_mutex;
    std::optional<DataKey> m_key;
};

}  // namespace quillnest
