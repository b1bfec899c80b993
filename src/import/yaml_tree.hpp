#pragma once

#include "base/decoded.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

struct YamlMember;

// One node of a YAML document as read from a journal: a scalar's text, a sequence's items or a
// mapping's members in the order written. Tags are not applied: every scalar stays text.
struct YamlNode {
    enum class Kind { Scalar, Sequence, Mapping };
    Kind kind = Kind::Scalar;
    std::string text;
    // Written without quotes, where "", "~" and "null" mean nothing.
    bool plain = true;
    // The line it starts on, counted from 1.
    std::size_t line = 1;
    std::vector<YamlNode> items;
    // A struct of its own rather than a pair: clang cannot instantiate a vector of pairs of a type
    // that is still incomplete where the vector is declared.
    std::vector<YamlMember> members;

    [[nodiscard]] bool is_null() const;
    // The member whose key is the scalar `key`, or null.
    [[nodiscard]] const YamlNode* member(std::string_view key) const;
};

struct YamlMember {
    YamlNode key;
    YamlNode value;
};

// The first document of the text (an empty text is one null scalar), by libyaml's event parser.
// Aliases are refused, so no document can grow past its text; nesting stops at
// `import_max_nesting`. The reason names the file and the line.
Decoded<YamlNode> parse_yaml(std::string_view text, std::string_view file);

}  // namespace quillnest
