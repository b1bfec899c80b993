#include "commands/data_key_slot.hpp"

namespace quillnest {

std::optional<DataKey> DataKeySlot::copy() const {
    const std::scoped_lock lock(m_mutex);
    return m_key;
}

bool DataKeySlot::is_filled() const {
    const std::scoped_lock lock(m_mutex);
    return m_key.has_value();
}

void DataKeySlot::fill(const DataKey& key) {
    const std::scoped_lock lock(m_mutex);
    m_key = key;
}

void DataKeySlot::empty() {
    const std::scoped_lock lock(m_mutex);
    m_key.reset();
}

}  // namespace quillnest
