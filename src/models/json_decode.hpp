#pragma once

#include "base/decoded.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

Decoded<std::string> decode_string(const nlohmann::json& value);
// One tag: a string trimmed as tags are, neither blank nor holding the comma that parts tags.
Decoded<std::string> decode_tag(const nlohmann::json& value);
// A string, or null for none.
Decoded<std::optional<std::string>> decode_optional_string(const nlohmann::json& value);
Decoded<std::int32_t> decode_i32(const nlohmann::json& value);
Decoded<bool> decode_bool(const nlohmann::json& value);

// A JSON parser's message without its exception tag, without its echo of the bytes it read,
// and cut short, since it can quote a whole runaway number.
std::string parse_failure_text(const nlohmann::json::exception& error);

// Reads the fields of one record. A field of the wrong type is reported before a missing one,
// whatever their order; members that are not fields of the record are ignored.
class RecordReader {
  public:
    static Decoded<RecordReader> open(const nlohmann::json& value, std::string_view record_name);

    [[nodiscard]] Decoded<std::string> required_string(std::string_view field) const;
    [[nodiscard]] Decoded<std::int32_t> required_i32(std::string_view field) const;
    [[nodiscard]] Decoded<bool> required_bool(std::string_view field) const;
    // Absent and null both mean "not given".
    [[nodiscard]] Decoded<std::optional<std::string>> optional_string(std::string_view field) const;

    // The first required field that is absent, in the record's order.
    [[nodiscard]] std::optional<std::string> missing(
        std::initializer_list<std::string_view> required_fields) const;

  private:
    explicit RecordReader(const nlohmann::json& object) : m_object(&object) {}

    [[nodiscard]] const nlohmann::json* member(std::string_view field) const;

    const nlohmann::json* m_object;
};

}  // namespace quillnest
