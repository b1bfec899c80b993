#pragma once

#include <string>
#include <string_view>

namespace quillnest {

class EntryCipher;

// How a diary keeps the text fields of its entries (title, content, mood, weather, tags): as
// they are, or each sealed under the data key. `id`, `date` and the two instants are always
// stored as they are.
enum class StoredForm { Plain, Sealed };

// The SQL that reads and writes an entry's text fields in one stored form, so that a statement
// means the same for either form: a sealed field is read through `open_sealed` and written
// through `seal_text` (see SealedTextSlot).
class EntryColumns {
  public:
    explicit EntryColumns(StoredForm form, EntryCipher* cipher = nullptr)
        : m_form(form), m_cipher(cipher) {}

    [[nodiscard]] StoredForm form() const { return m_form; }
    // The call's cipher, for work that opens sealed values itself; none for a plain diary.
    [[nodiscard]] EntryCipher* cipher() const { return m_cipher; }

    // An expression for the text of one text column.
    [[nodiscard]] std::string text(std::string_view column) const;
    // The nine columns in the order `entry_from_row` reads them.
    [[nodiscard]] std::string select_list() const;
    // An expression for what `column` of the entry with id `id` stores for the text `value`;
    // both are SQL expressions, usually parameters such as "?2" and "?1".
    [[nodiscard]] std::string stored(std::string_view column, std::string_view value,
                                     std::string_view id) const;

    // "?1" to "?9" for the nine fields bound by `bind_entry`, the text fields as stored.
    [[nodiscard]] std::string stored_values() const;

  private:
    StoredForm m_form;
    EntryCipher* m_cipher;
};

}  // namespace quillnest
