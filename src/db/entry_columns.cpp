/*
 * Builds SQL fragments that fit either stored form: bare names and values for a plain diary,
 * function calls for a sealed one.
 */
#include "db/entry_columns.hpp"

namespace quillnest {

std::string EntryColumns::text(std::string_view column) const {
    if (m_form == StoredForm::Plain) {
        return std::string(column);
    }
    // The name goes in twice, as column and as literal: "title" gives
    // open_sealed(title,'title',id), so `id` must resolve in the statement.
    return "open_sealed(" + std::string(column) + ",'" + std::string(column) + "',id)";
}

std::string EntryColumns::select_list() const {
    return "id," + text("title") + ',' + text("content") + ',' + text("mood") + ',' +
           text("weather") + ',' + text("tags") + ",date,created_at,updated_at";
}

std::string EntryColumns::stored(std::string_view column, std::string_view value,
                                 std::string_view id) const {
    if (m_form == StoredForm::Plain) {
        return std::string(value);
    }
    // For "title", "?2" and "?1" this gives seal_text(?2,'title',?1).
    return "seal_text(" + std::string(value) + ",'" + std::string(column) + "'," + std::string(id) +
           ')';
}

std::string EntryColumns::stored_values() const {
    return "?1," + stored("title", "?2", "?1") + ',' + stored("content", "?3", "?1") + ',' +
           stored("mood", "?4", "?1") + ',' + stored("weather", "?5", "?1") + ',' +
           stored("tags", "?6", "?1") + ",?7,?8,?9";
}

}  // namespace quillnest
