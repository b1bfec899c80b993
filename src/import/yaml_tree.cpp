/*
 * Builds a tree of `YamlNode` values by pulling libyaml events one at a time. `parse_yaml` keeps a
 * stack of the sequences and mappings still being read. A scalar, or a container whose end has
 * come, is moved into the container on top of that stack; when the stack is empty it becomes the
 * root and ends the read. `is_null` and `member` then query the finished tree.
 */
#include "import/yaml_tree.hpp"

#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"

#include <yaml.h>

#include <memory>
#include <optional>
#include <utility>

namespace quillnest {

namespace {

// libyaml's parser and the one event it hands out at a time, each released by its own call.
class Parser {
  public:
    explicit Parser(std::string_view text) {
        // libyaml returns 1 for success; after a failure the parser must be neither fed nor
        // deleted, so `m_ready` guards both.
        m_ready = yaml_parser_initialize(&m_parser) == 1;
        if (m_ready) {
            // libyaml keeps the pointer and copies nothing, so `text` must outlive this parser.
            yaml_parser_set_input_string(
                &m_parser,
                // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
                reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    Parser(Parser&&) = delete;
    Parser& operator=(Parser&&) = delete;
    ~Parser() {
        release();
        if (m_ready) {
            yaml_parser_delete(&m_parser);
        }
    }

    [[nodiscard]] bool ready() const { return m_ready; }

    // The next event, valid until the next call; null when the text is not YAML.
    const yaml_event_t* next() {
        release();
        // A failed parse leaves no event to release, so `m_holding` is set only after success.
        if (yaml_parser_parse(&m_parser, &m_event) != 1) {
            return nullptr;
        }
        m_holding = true;
        return &m_event;
    }

    // libyaml counts lines from 0.
    [[nodiscard]] std::size_t problem_line() const { return m_parser.problem_mark.line + 1; }
    [[nodiscard]] std::string problem() const {
        return m_parser.problem != nullptr ? m_parser.problem : "不是 YAML";
    }

  private:
    void release() {
        if (m_holding) {
            yaml_event_delete(&m_event);
            m_holding = false;
        }
    }

    yaml_parser_t m_parser{};
    yaml_event_t m_event{};
    bool m_ready = false;
    bool m_holding = false;
};

// Where a finished node goes: a sequence takes it as an item; a mapping as a key, then as the
// key's value.
struct Open {
    YamlNode node;
    // A key still waiting for its value; in a sequence it stays empty.
    std::optional<YamlNode> key;
};

// For `a: 1` the first call stores `a` as the pending key and the second joins `1` to it as a
// member. Repeated keys are all kept, in the order written.
void place(Open& parent, YamlNode node) {
    if (parent.node.kind == YamlNode::Kind::Sequence) {
        parent.node.items.push_back(std::move(node));
    } else if (!parent.key) {
        parent.key = std::move(node);
    } else {
        parent.node.members.push_back({.key = std::move(*parent.key), .value = std::move(node)});
        // Moving the key out leaves the optional engaged, so without the reset the next key would
        // be taken for a value.
        parent.key.reset();
    }
}

}  // namespace

// Quotes decide: a bare `~` is null while a quoted one is text, and so is a spelling not listed,
// such as `nULL`.
bool YamlNode::is_null() const {
    return kind == Kind::Scalar && plain &&
           (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL");
}

// Of repeated keys the first wins. Keys compare by text alone, so a quoted `1` and a bare one
// match alike.
const YamlNode* YamlNode::member(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name.kind == Kind::Scalar && name.text == key) {
            return &value;
        }
    }
    return nullptr;
}

Decoded<YamlNode> parse_yaml(std::string_view text, std::string_view file) {
    Parser parser(text);
    if (!parser.ready()) {
        return std::unexpected(std::string(file) + ": 无法读取 YAML");
    }
    std::vector<Open> open;
    std::optional<YamlNode> document;
    // Stops at the first root node, so later documents in the text are left unread.
    while (!document) {
        const yaml_event_t* event = parser.next();
        if (event == nullptr) {
            return std::unexpected(line_reason(file, parser.problem_line(), parser.problem()));
        }
        const std::size_t line = event->start_mark.line + 1;
        switch (event->type) {
            case YAML_STREAM_END_EVENT:
                // A stream without a document, such as an empty file.
                document = YamlNode{.kind = YamlNode::Kind::Scalar,
                                    .text = {},
                                    .plain = true,
                                    .line = line,
                                    .items = {},
                                    .members = {}};
                break;
            case YAML_ALIAS_EVENT:
                return std::unexpected(line_reason(file, line, "使用了 YAML 别名，不予读取"));
            case YAML_SCALAR_EVENT: {
                const auto& scalar = event->data.scalar;
                // The text is copied because the next call frees the event, and by length so that
                // a NUL inside the scalar survives.
                YamlNode node{
                    .kind = YamlNode::Kind::Scalar,
                    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
                    .text = std::string(reinterpret_cast<const char*>(scalar.value), scalar.length),
                    .plain = scalar.style == YAML_PLAIN_SCALAR_STYLE,
                    .line = line,
                    .items = {},
                    .members = {}};
                if (open.empty()) {
                    document = std::move(node);
                } else {
                    place(open.back(), std::move(node));
                }
                break;
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT:
                // Counts the containers already open, so with a limit of 3 the fourth `[` in
                // `[[[[` is refused.
                if (open.size() >= static_cast<std::size_t>(import_max_nesting)) {
                    return std::unexpected(line_reason(file, line, "嵌套过深"));
                }
                open.push_back({.node = {.kind = event->type == YAML_SEQUENCE_START_EVENT
                                                     ? YamlNode::Kind::Sequence
                                                     : YamlNode::Kind::Mapping,
                                         .text = {},
                                         .plain = true,
                                         .line = line,
                                         .items = {},
                                         .members = {}},
                                .key = std::nullopt});
                break;
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                // Moved out before the pop destroys its slot. libyaml reports an unmatched end as
                // an error, so the stack is not empty here.
                YamlNode done = std::move(open.back().node);
                open.pop_back();
                if (open.empty()) {
                    document = std::move(done);
                } else {
                    place(open.back(), std::move(done));
                }
                break;
            }
            // Stream and document marks carry no node.
            default:
                break;
        }
    }
    return std::move(*document);
}

}  // namespace quillnest
