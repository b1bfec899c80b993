/*
 * Decodes single JSON values and record fields into C++ types, answering a message instead of
 * throwing when the type or range is wrong. The free decode_* functions judge one value;
 * RecordReader looks a field up and passes it to them. An absent required field is no error at the
 * moment of reading: it yields a default, and the caller must then call missing() before relying
 * on the values.
 */
#include "models/json_decode.hpp"

#include "models/tag_list.hpp"

#include <limits>

namespace quillnest {

namespace {

// Scalars are quoted with their value, while strings, arrays and objects are only named, which
// keeps long content out of the message.
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "boolean `" + value.dump() + "`";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::string:
            return "string";
        case nlohmann::json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

}  // namespace

std::string parse_failure_text(const nlohmann::json::exception& error) {
    constexpr std::size_t longest = 200;
    std::string_view message = error.what();
    // The library puts a tag such as "[json.exception.parse_error.101] " before its message; the 2
    // skips the bracket and the space. A message without a tag is kept whole.
    if (const auto tag_end = message.find("] "); tag_end != std::string_view::npos) {
        message.remove_prefix(tag_end + 2);
    }
    if (const auto echo = message.find("; last read:"); echo != std::string_view::npos) {
        message = message.substr(0, echo);
    }
    return std::string(message.substr(0, longest));
}

Decoded<std::string> decode_string(const nlohmann::json& value) {
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return value.get<std::string>();
}

Decoded<std::string> decode_tag(const nlohmann::json& value) {
    auto text = decode_string(value);
    if (!text) {
        return text;
    }
    const std::string_view tag = trim_white_space(*text);
    // Tested after trimming, so " work " gives "work" and a string of blanks counts as empty. The
    // message quotes the string as it came, untrimmed.
    if (tag.empty() || tag.contains(',')) {
        return std::unexpected("invalid value: string " + value.dump() +
                               ", expected a tag: not blank, without a comma");
    }
    return std::string(tag);
}

Decoded<std::optional<std::string>> decode_optional_string(const nlohmann::json& value) {
    if (value.is_null()) {
        return std::optional<std::string>();
    }
    return decode_string(value);
}

Decoded<bool> decode_bool(const nlohmann::json& value) {
    if (!value.is_boolean()) {
        return std::unexpected(invalid_type(value, "a boolean"));
    }
    return value.get<bool>();
}

Decoded<std::int32_t> decode_i32(const nlohmann::json& value) {
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    // This branch must come first, because is_number_integer() is also true for unsigned numbers.
    // Read as int64, 18446744073709551615 would turn into -1 and pass the range check below.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Compared in 64 bits, before narrowing: 2147483647 passes and 2147483648 is refused.
        if (number > static_cast<std::uint64_t>(max)) {
            return std::unexpected("invalid value: integer `" + value.dump() + "`, expected i32");
        }
        return static_cast<std::int32_t>(number);
    }
    // Only signed integers get here, which is how the parser stores negative ones. A number
    // written 3.0 is a float and falls through to the type error.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < min || number > max) {
            return std::unexpected("invalid value: integer `" + value.dump() + "`, expected i32");
        }
        return static_cast<std::int32_t>(number);
    }
    return std::unexpected(invalid_type(value, "i32"));
}

Decoded<RecordReader> RecordReader::open(const nlohmann::json& value,
                                         std::string_view record_name) {
    if (!value.is_object()) {
        return std::unexpected(invalid_type(value, "struct " + std::string(record_name)));
    }
    // The reader keeps a pointer to the object, not a copy, so the JSON value must outlive it.
    return RecordReader(value);
}

const nlohmann::json* RecordReader::member(std::string_view field) const {
    const auto found = m_object->find(field);
    return found == m_object->end() ? nullptr : &*found;
}

Decoded<std::string> RecordReader::required_string(std::string_view field) const {
    const nlohmann::json* value = member(field);
    // The empty string stands in for an absent field, so that reading can go on and a wrong type
    // in a later field is found before missing() is asked. A null that is present goes to
    // decode_string and is refused.
    return value == nullptr ? std::string() : decode_string(*value);
}

Decoded<std::int32_t> RecordReader::required_i32(std::string_view field) const {
    const nlohmann::json* value = member(field);
    return value == nullptr ? 0 : decode_i32(*value);
}

Decoded<bool> RecordReader::required_bool(std::string_view field) const {
    const nlohmann::json* value = member(field);
    return value == nullptr ? false : decode_bool(*value);
}

Decoded<std::optional<std::string>> RecordReader::optional_string(std::string_view field) const {
    const nlohmann::json* value = member(field);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    return decode_string(*value);
}

std::optional<std::string> RecordReader::missing(
    std::initializer_list<std::string_view> required_fields) const {
    // The order of the caller's list decides which absent field is named. A member holding null
    // counts as present here.
    for (const std::string_view field : required_fields) {
        if (member(field) == nullptr) {
            return "missing field `" + std::string(field) + "`";
        }
    }
    return std::nullopt;
}

}  // namespace quillnest
