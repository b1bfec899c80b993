#include "cli/json_lines.hpp"

#include "app/dispatch.hpp"
#include "cli/line_reader.hpp"
#include "models/json_arguments.hpp"
#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

namespace quillnest::cli {

namespace {

using Json = nlohmann::json;

std::string err_line(std::string_view text) {
    // The text may quote input bytes that are not UTF-8; they are replaced, never passed on.
    return R"({"err":)" + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
}

constexpr std::string_view shape_hint =
    R"(expected a JSON object {"cmd": "<command>", "args": {...}})";

// A PDF is laid out and printed by the window's web view, which this process does not have.
constexpr std::string_view needs_web_view =
    "quillnest-cli 没有网页视图，无法导出PDF或打印：请在 Inkmoss 窗口中导出PDF，或在图形显示下运行 "
    "quillnest --automation --export-pdf=文件";

bool needs_the_window(std::string_view command) {
    return command == "export_pdf_book" || command == "print_page";
}

}  // namespace

std::string answer_line(AppState& state, std::string_view line) {
    Json request;
    if (auto scanned = scan_objects_of_strings(line)) {
        request = std::move(*scanned);
    } else {
        try {
            request = Json::parse(line);
        } catch (const Json::exception& error) {
            // Syntax errors, and numbers too large for a double.
            return err_line("invalid JSON: " + parse_failure_text(error));
        }
    }
    if (!request.is_object()) {
        return err_line(shape_hint);
    }
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
        return err_line(std::string(R"(missing string member "cmd": )") + std::string(shape_hint));
    }
    const auto args = request.find("args");
    if (args != request.end() && !args->is_null() && !args->is_object()) {
        return err_line(R"(member "args" must be a JSON object)");
    }
    const Json no_args = Json::object();
    const Json& arguments = args == request.end() || args->is_null() ? no_args : *args;

    if (needs_the_window(cmd->get_ref<const std::string&>())) {
        return err_line(needs_web_view);
    }
    const Reply reply = dispatch(state, cmd->get_ref<const std::string&>(), arguments);
    if (reply.outcome == Reply::Outcome::Rejected) {
        return err_line(reply.payload);
    }
    return R"({"ok":)" + reply.payload + "}";
}

namespace {

// Commands never throw, but reading the line itself can run out of memory; the process goes on
// with the next line either way.
std::string answer_or_failure(AppState& state, std::string_view line) {
    try {
        return answer_line(state, line);
    } catch (const std::exception& error) {
        return err_line(std::string("内部错误: ") + error.what());
    }
}

}  // namespace

void serve(AppState& state, std::istream& in, std::ostream& out) {
    std::string line;
    while (true) {
        switch (read_line(in, line, max_line_bytes)) {
            case LineStatus::End:
                return;
            case LineStatus::TooLong:
                out << err_line("input line longer than " + std::to_string(max_line_bytes) +
                                " bytes")
                    << '\n';
                break;
            case LineStatus::Line:
                out << answer_or_failure(state, line) << '\n';
                break;
        }
        out.flush();
    }
}

}  // namespace quillnest::cli
