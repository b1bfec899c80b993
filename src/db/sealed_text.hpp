#pragma once

#include "base/result.hpp"
#include "crypto/entry_cipher.hpp"

#include <sqlite3.h>

#include <optional>
#include <string>

namespace quillnest {

// The ciphers behind two SQL functions of a connection, for the one call that uses them:
//   open_sealed(value, column, id)  the text of a sealed value, opened with the call's opener;
//   seal_text(text, column, id)     the sealed form of a text, sealed with the call's sealer.
// The column and the entry id are what the sealed value is bound to. A value that does not open
// fails the statement, and the reason is kept for the call to answer with.
class SealedTextSlot {
  public:
    SealedTextSlot() = default;
    SealedTextSlot(const SealedTextSlot&) = delete;
    SealedTextSlot& operator=(const SealedTextSlot&) = delete;
    SealedTextSlot(SealedTextSlot&&) = delete;
    SealedTextSlot& operator=(SealedTextSlot&&) = delete;
    ~SealedTextSlot() = default;

    // Defines the two functions on the connection; the slot must outlive it.
    Result<void> attach(sqlite3* connection);

    // The ciphers of one call, in the slot until this goes out of scope. Either may be absent:
    // a function without its cipher fails every value.
    class Use {
      public:
        Use(SealedTextSlot& slot, EntryCipher* opener, EntryCipher* sealer);
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        Use(Use&&) = delete;
        Use& operator=(Use&&) = delete;
        ~Use();

        // The failure a function met during this use, as the call's answer; else `result`.
        template <typename T>
        Result<T> answer(Result<T> result) const {
            if (!result && m_slot.m_failure) {
                return *m_slot.m_failure;
            }
            return result;
        }

      private:
        SealedTextSlot& m_slot;
    };

  private:
    static void open_sealed(sqlite3_context* context, int count, sqlite3_value** values);
    static void seal_text(sqlite3_context* context, int count, sqlite3_value** values);
    void fail(sqlite3_context* context, const AppError& error);

    EntryCipher* m_opener = nullptr;
    EntryCipher* m_sealer = nullptr;
    std::optional<AppError> m_failure;
};

}  // namespace quillnest
