/*
 * Splits a PHC string at its '$' signs and walks the fields once from left to right, copying each
 * into a PhcString. Version, parameters, salt and hash may be absent, so a field is recognised by
 * its shape and its place, and the cursor moves on only when a field is taken. The first field
 * that breaks the grammar ends the parse with an error, as does anything left over at the end.
 */
#include "crypto/phc_string.hpp"

#include "base/result.hpp"
#include "crypto/base64.hpp"

#include <algorithm>

namespace quillnest {

namespace {

constexpr std::size_t longest_name = 32;

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// '=' is not among these characters, which lets the parser tell a salt from a parameter field.
bool is_value_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '+' || c == '.' || c == '-';
}

bool is_name(std::string_view text) {
    return !text.empty() && text.size() <= longest_name && std::ranges::all_of(text, is_name_char);
}

bool is_value(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, is_value_char);
}

// A decimal number as PHC writes it: digits only, no sign, no leading zero.
bool is_decimal(std::string_view text) {
    return !text.empty() &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }) &&
           (text.size() == 1 || text.front() != '0');
}

// Returns at least one part, even for empty text, and keeps empty parts: "a,,b" gives "a", "" and
// "b". The parts are views into the text and last only as long as it does.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

Decoded<std::vector<std::pair<std::string, std::string>>> parse_parameters(std::string_view field) {
    std::vector<std::pair<std::string, std::string>> parameters;
    for (const std::string_view item : split(field, ',')) {
        const auto equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        // Has to precede taking the value: with no '=' found, equals + 1 wraps to 0 and the whole
        // item would pass as its own value.
        if (equals == std::string_view::npos || !is_name(name)) {
            return std::unexpected("invalid parameter name in \"" + std::string(item) + "\"");
        }
        const std::string_view value = item.substr(equals + 1);
        if (!is_value(value)) {
            return std::unexpected("invalid value for parameter " + std::string(name));
        }
        // Callers can rely on each name occurring once, so recipe_of never overwrites a cost it
        // has already read.
        if (std::ranges::any_of(parameters, [&](const auto& p) { return p.first == name; })) {
            return std::unexpected("duplicate parameter " + std::string(name));
        }
        parameters.emplace_back(name, value);
    }
    return parameters;
}

}  // namespace

Decoded<PhcString> parse_phc_string(std::string_view text) {
    if (!text.starts_with('$')) {
        return std::unexpected("PHC string must start with '$'");
    }
    // The leading '$' is dropped first, since it would otherwise produce an empty field ahead of
    // the algorithm.
    const std::vector<std::string_view> fields = split(text.substr(1), '$');
    auto field = fields.begin();

    PhcString phc;
    if (!is_name(*field)) {
        return std::unexpected("invalid algorithm identifier");
    }
    phc.algorithm = *field++;

    // Tested before the parameters because "v=19" contains '=' too and would be taken for one of
    // them.
    if (field != fields.end() && field->starts_with("v=")) {
        const std::string_view version = field->substr(2);
        // The number's size is not limited here: 4294967296 parses, and decimal_u32 refuses it
        // later.
        if (!is_decimal(version)) {
            return std::unexpected("invalid version");
        }
        phc.version = version;
        ++field;
    }
    if (field != fields.end() && field->find('=') != std::string_view::npos) {
        phc.parameters = TRY(parse_parameters(*field));
        ++field;
    }
    if (field != fields.end()) {
        // A version placed after the parameters ends up here and fails on its '='. So does the
        // empty field that a trailing '$' leaves.
        if (!is_value(*field)) {
            return std::unexpected("invalid salt");
        }
        phc.salt = *field++;
    }
    if (field != fields.end()) {
        // Unlike the salt, which stays text, the hash is decoded at once, so bad Base64 in it is a
        // parse error.
        auto hash = base64_decode(*field, Padding::Forbidden);
        if (!hash || hash->size() == 0) {
            return std::unexpected("invalid hash: " + (hash ? std::string("empty") : hash.error()));
        }
        phc.hash.emplace(std::move(*hash));
        ++field;
    }
    if (field != fields.end()) {
        return std::unexpected("too many fields");
    }
    return phc;
}

}  // namespace quillnest
