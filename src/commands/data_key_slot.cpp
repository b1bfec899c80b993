/*
 * Guards one shared pointer with a mutex, handing out shared ownership of the key rather than
 * copies.
 */
#include "commands/data_key_slot.hpp"

namespace quillnest {

std::optional<HeldKey> DataKeySlot::hold() const {
    const std::scoped_lock lock(m_mutex);
    if (!m_key) {
        return std::nullopt;
    }
    return HeldKey(m_key);
}

bool DataKeySlot::is_filled() const {
    const std::scoped_lock lock(m_mutex);
    return m_key != nullptr;
}

void DataKeySlot::fill(const DataKey& key) {
    auto copy = std::make_shared<const DataKey>(key);
    const std::scoped_lock lock(m_mutex);
    m_key = std::move(copy);
}

void DataKeySlot::empty() {
    // Declared before the lock and so destroyed after it, which releases the key outside the
    // mutex.
    std::shared_ptr<const DataKey> dropped;
    const std::scoped_lock lock(m_mutex);
    dropped.swap(m_key);
}

}  // namespace quillnest
