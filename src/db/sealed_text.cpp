/*
 * Lets SQL statements open and seal values through ciphers lent to the connection for one call.
 * SQLite passes the slot back to each callback as user data; the callback checks its arguments,
 * runs the opener or sealer, and returns text or a failure. A `Use` must be alive while such a
 * statement steps, since it puts the ciphers in place and clears them afterwards.
 */
#include "db/sealed_text.hpp"

#include "db/statement.hpp"

#include <string_view>

namespace quillnest {

namespace {

// Text arguments only: a NULL or a number where a stored text belongs is not a value this
// program wrote.
std::optional<std::string_view> text_argument(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        return std::nullopt;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): SQLite's text is UTF-8 bytes
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its byte count. The view belongs to SQLite and is good only during the callback.
    return std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

void answer_text(sqlite3_context* context, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; `seal_text` passes a local
    // string that dies right after.
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

struct Arguments {
    std::optional<std::string_view> value;
    std::string_view column;
    std::string_view id;
};

std::optional<Arguments> arguments(sqlite3_value** values) {
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): SQLite's argument array
    const auto value = text_argument(values[0]);
    const auto column = text_argument(values[1]);
    const auto id = text_argument(values[2]);
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!column || !id) {
        // Only a bad column or id voids the whole set; a value that is not text stays empty inside
        // it, so each function can answer that case itself.
        return std::nullopt;
    }
    return Arguments{.value = value, .column = *column, .id = *id};
}

std::string where(const Arguments& given) {
    return "条目 " + std::string(given.id) + " 的 " + std::string(given.column) + ": ";
}

}  // namespace

Result<void> SealedTextSlot::attach(sqlite3* connection) {
    // SQLITE_DIRECTONLY keeps both functions out of triggers, views and other schema expressions;
    // only top-level SQL may call them.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    for (const auto& [name, function] : {std::pair{"open_sealed", &SealedTextSlot::open_sealed},
                                         std::pair{"seal_text", &SealedTextSlot::seal_text}}) {
        if (sqlite3_create_function_v2(connection, name, 3, flags, this, function, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            return AppError::database(last_error(connection));
        }
    }
    return {};
}

void SealedTextSlot::open_sealed(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
    auto& slot = *static_cast<SealedTextSlot*>(sqlite3_user_data(context));
    const auto given = arguments(values);
    // This error stands when the column or id is not text, as neither branch below then runs.
    std::expected<std::string_view, std::string> text = std::unexpected("参数无效");
    if (given && slot.m_opener == nullptr) {
        text = std::unexpected("没有数据密钥");
    } else if (given) {
        // A NULL or a number in a text column is no more a sealed value than a plain text is.
        text = slot.m_opener->open(given->value.value_or(std::string_view()), given->id,
                                   given->column);
    }
    if (!text) {
        slot.fail(context, AppError::crypto("解密失败: " + text.error()));
        return;
    }
    answer_text(context, *text);
}

void SealedTextSlot::seal_text(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
    auto& slot = *static_cast<SealedTextSlot*>(sqlite3_user_data(context));
    const auto given = arguments(values);
    Result<std::string> sealed = AppError::crypto("加密失败: 参数无效");
    if (given && !given->value) {
        sealed = AppError::crypto("加密失败: " + where(*given) + "不是文本");
    } else if (given && slot.m_sealer == nullptr) {
        sealed = AppError::crypto("加密失败: 没有数据密钥");
    } else if (given) {
        sealed = slot.m_sealer->seal(*given->value, given->id, given->column);
    }
    if (!sealed) {
        slot.fail(context, sealed.error());
        return;
    }
    answer_text(context, *sealed);
}

void SealedTextSlot::fail(sqlite3_context* context, const AppError& error) {
    // The first failure is the answer; the statement stops at it anyway.
    if (!m_failure) {
        m_failure = error;
    }
    // SQLite gets only the message, which it copies; the typed error stays in `m_failure` for
    // `Use::answer`.
    sqlite3_result_error(context, error.display().c_str(), -1);
}

SealedTextSlot::Use::Use(SealedTextSlot& slot, EntryCipher* opener, EntryCipher* sealer)
    : m_slot(slot) {
    // The earlier ciphers are overwritten, not saved, so uses of one slot must not nest: the inner
    // one's end would leave the outer without ciphers.
    m_slot.m_opener = opener;
    m_slot.m_sealer = sealer;
    m_slot.m_failure.reset();
}

SealedTextSlot::Use::~Use() {
    m_slot.m_opener = nullptr;
    m_slot.m_sealer = nullptr;
    // The failure goes too, so `answer` has to be called before the use ends.
    m_slot.m_failure.reset();
}

}  // namespace quillnest
