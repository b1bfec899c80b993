// Any bytes as the document of import_data on an unlocked diary: the command always answers; a
// document it takes has every entry counted once and stored, and one it refuses changes nothing.
#include "app/dispatch.hpp"
#include "fuzz_support.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::json;

quillnest::AppState& unlocked_state() {
    static quillnest::AppState& state = []() -> quillnest::AppState& {
        quillnest::AppState& fresh = quillnest::fuzz::shared_state();
        if (quillnest::dispatch(fresh, "setup_master_password", Json{{"password", "pw"}}) !=
            quillnest::Reply::resolved("null")) {
            std::abort();
        }
        return fresh;
    }();
    return state;
}

// The ids of the document's entries when it is one import_data must take, read the way any
// JSON reader would: a JSON object whose diary_entries is an array of objects, each with text
// for the fields every entry has and text, null or nothing for the others.
std::optional<std::vector<std::string>> acceptable_ids(std::string_view text) {
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("diary_entries") ||
        !document["diary_entries"].is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const Json& entry : document["diary_entries"]) {
        if (!entry.is_object()) {
            return std::nullopt;
        }
        for (const char* field : {"id", "title", "content", "created_at", "updated_at"}) {
            if (!entry.contains(field) || !entry[field].is_string()) {
                return std::nullopt;
            }
        }
        for (const char* field : {"mood", "weather", "tags", "date"}) {
            if (entry.contains(field) && !entry[field].is_string() && !entry[field].is_null()) {
                return std::nullopt;
            }
        }
        ids.push_back(entry["id"]);
    }
    return ids;
}

std::vector<std::string> stored_ids(quillnest::AppState& state) {
    auto connection = state.db.lock();
    auto rows = connection.prepare("SELECT id FROM diary_entries ORDER BY id");
    if (!rows) {
        std::abort();
    }
    std::vector<std::string> ids;
    for (auto row = rows->step(); row && *row; row = rows->step()) {
        auto id = rows->column_text(0);
        if (!id) {
            std::abort();
        }
        ids.push_back(std::move(*id));
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillnest::AppState& state = unlocked_state();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const quillnest::Reply reply = quillnest::dispatch(state, "import_data", Json{{"json", text}});
    const std::vector<std::string> stored = stored_ids(state);
    auto expected = acceptable_ids(text);
    if (reply.outcome == quillnest::Reply::Outcome::Rejected) {
        if (expected || !reply.payload.starts_with("导入失败: ") || !stored.empty()) {
            std::abort();
        }
        return 0;
    }
    if (!expected) {
        std::abort();
    }
    const Json counts = Json::parse(reply.payload);
    const auto added = counts.at("added").get<std::size_t>();
    const auto total =
        added + counts.at("updated").get<std::size_t>() + counts.at("unchanged").get<std::size_t>();
    // Into an empty diary each id is new once; its repeats are updated or unchanged.
    const std::size_t listed = expected->size();
    std::ranges::sort(*expected);
    const auto repeats = std::ranges::unique(*expected);
    expected->erase(repeats.begin(), repeats.end());
    if (total != listed || stored != *expected || added != stored.size()) {
        std::abort();
    }
    // Each input starts from an empty diary, so that a crash reproduces from its input alone.
    auto connection = state.db.lock();
    if (!connection.execute_batch("DELETE FROM diary_entries")) {
        std::abort();
    }
    return 0;
}
