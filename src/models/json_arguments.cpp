#include "models/json_arguments.hpp"

#include "base/utf8.hpp"

#include <optional>
#include <string>

namespace quillnest {

namespace {

// Reads objects whose members are strings or such objects again, nested a few deep. Gives up,
// answering nothing, at the first byte it does not expect, including escapes it leaves to the
// library (`\u`).
class StringObjectScanner {
  public:
    explicit StringObjectScanner(std::string_view text) : m_text(text) {}

    std::optional<nlohmann::json> scan() {
        skip_space();
        auto value = object(0);
        skip_space();
        if (m_at != m_text.size()) {
            return std::nullopt;
        }
        return value;
    }

  private:
    // Deeper text is rare and left to the library, so that no input can exhaust the stack here.
    static constexpr int deepest = 8;

    std::optional<nlohmann::json> object(int depth) {
        if (depth == deepest || !take('{')) {
            return std::nullopt;
        }
        auto members = nlohmann::json::object();
        skip_space();
        if (take('}')) {
            return members;
        }
        do {
            skip_space();
            auto key = string();
            skip_space();
            if (!key || !take(':')) {
                return std::nullopt;
            }
            skip_space();
            std::optional<nlohmann::json> value;
            if (m_at < m_text.size() && m_text[m_at] == '{') {
                value = object(depth + 1);
            } else if (auto text = string()) {
                value = std::move(*text);
            }
            if (!value) {
                return std::nullopt;
            }
            // A repeated key keeps its last value, as the library's parser does.
            members[std::move(*key)] = std::move(*value);
            skip_space();
        } while (take(','));
        if (!take('}')) {
            return std::nullopt;
        }
        return members;
    }

    void skip_space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }

    bool take(char expected) {
        if (m_at < m_text.size() && m_text[m_at] == expected) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<std::string> string() {
        if (!take('"')) {
            return std::nullopt;
        }
        std::string value;
        while (true) {
            const std::size_t run_start = m_at;
            while (m_at < m_text.size() && plain(m_text[m_at])) {
                ++m_at;
            }
            const std::string_view run = m_text.substr(run_start, m_at - run_start);
            if (utf8_problem(run)) {
                return std::nullopt;
            }
            value.append(run);
            if (take('"')) {
                return value;
            }
            if (!take('\\') || m_at == m_text.size()) {
                return std::nullopt;
            }
            const auto unescaped = simple_escape(m_text[m_at++]);
            if (!unescaped) {
                return std::nullopt;
            }
            value.push_back(*unescaped);
        }
    }

    // Bytes that stand for themselves inside a string: not its end, not an escape, not a
    // control character.
    static bool plain(char byte) {
        return byte != '"' && byte != '\\' && static_cast<unsigned char>(byte) >= 0x20;
    }

    static std::optional<char> simple_escape(char letter) {
        switch (letter) {
            case '"':
            case '\\':
            case '/':
                return letter;
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            default:
                return std::nullopt;
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<nlohmann::json> scan_objects_of_strings(std::string_view text) {
    return StringObjectScanner(text).scan();
}

nlohmann::json parse_arguments(std::string_view text) {
    if (auto object = scan_objects_of_strings(text)) {
        return std::move(*object);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace quillnest
