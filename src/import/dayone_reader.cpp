#include "import/dayone_reader.hpp"

#include "base/result.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_json.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_escapes.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <map>
#include <set>

namespace quillnest {

namespace {

using Json = nlohmann::json;
using namespace std::chrono;

constexpr std::string_view moment_scheme = "dayone-moment:";

// The words of the journal's weather description (or of its code, "partly-cloudy-night"), in the
// palette's emoji; the first row with a word the description has wins, so storms and snow come
// before wind, wind before cloud, and cloud before sun. A leading space matches a word's start, a
// trailing one its end. The palette has no plain cloud: overcast and fog take the cloudiest it
// has, and "mostly sunny" its sun behind a small cloud.
struct WeatherWords {
    std::string_view emoji;
    std::string_view words;
};
// clang-format off
constexpr std::array<WeatherWords, 7> weather_words{{
    {"🌪️", " tornado| hurricane| tropical storm| typhoon| cyclone"},
    {"❄️", " snow| sleet| flurr| ice | icy| hail| freezing| blizzard| wintry| frost"},
    {"🌧️", " rain| drizzle| shower| thunder| storm| sprinkle"},
    {"🌪️", " wind| breez| blustery| gust| squall| dust| sand"},
    {"🌤️", " mostly sunny| mostly clear"},
    {"⛅",  " partly sunny| partly cloudy| cloud| overcast| fog| haze| hazy| mist| smok"},
    {"☀️", " clear| sunny| sun | fair| hot "},
}};
// clang-format on

std::string weather_emoji(std::string_view description) {
    // " mostly cloudy ": lower case, words between single spaces.
    std::string words = " ";
    for (const char c : description) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            words.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else if (words.back() != ' ') {
            words.push_back(' ');
        }
    }
    if (words.back() != ' ') {
        words.push_back(' ');
    }
    for (const WeatherWords& row : weather_words) {
        std::string_view list = row.words;
        while (!list.empty()) {
            const std::size_t bar = list.find('|');
            if (words.find(list.substr(0, bar)) != std::string::npos) {
                return std::string(row.emoji);
            }
            list.remove_prefix(bar == std::string_view::npos ? list.size() : bar + 1);
        }
    }
    return {};
}

// A text from the journal, cut short for a reason: a uuid is short, but nothing says it is.
std::string shortened(std::string_view text) {
    constexpr std::size_t longest = 64;
    if (text.size() <= longest) {
        return std::string(text);
    }
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "…";
}

// A photo as the entry lists it: its checksum names its file in the export.
struct ListedPhoto {
    std::string md5;
    std::string type;
};

// The file of a photo in the export: `photos/<md5>.<type>`, a "jpeg" also as ".jpg", or any
// file of that checksum whatever its extension says.
const SourceFiles::File* photo_file(const SourceFiles& files, const ListedPhoto& photo) {
    if (photo.md5.empty()) {
        return nullptr;
    }
    const std::string stem = "photos/" + photo.md5 + ".";
    for (const std::string_view type :
         {std::string_view(photo.type), photo.type == "jpeg" ? std::string_view("jpg") : ""}) {
        if (!type.empty()) {
            if (const auto* file = files.find(stem + std::string(type))) {
                return file;
            }
        }
    }
    const auto& all = files.files();
    const auto first = std::ranges::lower_bound(all, stem, {}, &SourceFiles::File::name);
    if (first != all.end() && first->name.starts_with(stem)) {
        return &*first;
    }
    return nullptr;
}

// A reference to a moment in the text: `![caption](dayone-moment://<identifier>)` for a photo,
// `dayone-moment:/video/<identifier>` (and audio, PDF) for what this diary does not hold.
struct MomentLink {
    std::size_t end = 0;
    std::string_view caption;
    std::string_view target;
};

// The moment reference that starts at `at` with "![", if it is one. Its caption stops at a
// bracket or a line's end and its address is short, so a text of many "![" is read in one pass.
std::optional<MomentLink> moment_at(std::string_view text, std::size_t at) {
    constexpr std::size_t longest_caption = 4096;
    constexpr std::size_t longest_target = 256;
    const std::string_view window = text.substr(at, longest_caption);
    std::size_t close = 2;
    while (close < window.size() && window[close] != ']' && window[close] != '[' &&
           window[close] != '\n') {
        close += window[close] == '\\' ? 2 : 1;
    }
    if (close + 1 >= window.size() || window[close] != ']' || window[close + 1] != '(') {
        return std::nullopt;
    }
    const std::size_t begin = at + close + 2;
    if (text.substr(begin, moment_scheme.size()) != moment_scheme) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(begin, longest_target);
    const std::size_t end = rest.find_first_of(")\n ");
    if (end == std::string_view::npos || rest[end] != ')') {
        return std::nullopt;
    }
    return MomentLink{.end = begin + end + 1,
                      .caption = window.substr(2, close - 2),
                      .target = rest.substr(moment_scheme.size(), end - moment_scheme.size())};
}

// Where a run of spaces and tabs that starts at `at` ends.
std::size_t past_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    return at;
}

bool all_spaces(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Text written line by line, knowing where its last line begins and whether that line holds
// anything yet, without looking back over it.
class LineWriter {
  public:
    void append(std::string_view chunk) {
        m_text.append(chunk);
        const std::size_t newline = chunk.rfind('\n');
        if (newline == std::string_view::npos) {
            m_blank = m_blank && all_spaces(chunk);
        } else {
            m_line_begin = m_text.size() - (chunk.size() - newline - 1);
            m_blank = all_spaces(chunk.substr(newline + 1));
        }
    }
    // Ends the line unless it is still blank, its trailing spaces dropped.
    void end_line() {
        if (!m_blank) {
            m_text.erase(m_text.find_last_not_of(" \t") + 1);
            append("\n");
        }
    }
    // Takes back the blank start of the line.
    void drop_blank_line() {
        m_text.resize(m_line_begin);
        m_blank = true;
    }
    [[nodiscard]] bool line_is_blank() const { return m_blank; }
    std::string take() { return std::move(m_text); }

  private:
    std::string m_text;
    std::size_t m_line_begin = 0;
    bool m_blank = true;
};

// What reading every journal of the export gathers.
class Reading {
  public:
    Reading(const SourceFiles& files, const JournalContext& context)
        : m_files(files), m_context(context) {}

    Decoded<void> read_file(const SourceFiles::File& file, bool only_file);
    [[nodiscard]] bool found_journal() const { return m_found_journal; }
    Journal finish();

  private:
    Decoded<void> read_entry(const Json& entry, std::string_view file, std::size_t index);
    std::string with_photos(std::string_view text, const std::map<std::string, ListedPhoto>& listed,
                            std::set<std::string>& referenced,
                            std::map<std::string, std::set<std::string>>& left_out);
    std::string photo_reference(std::string_view caption, std::string_view identifier,
                                const std::map<std::string, ListedPhoto>& listed);

    const SourceFiles& m_files;
    const JournalContext& m_context;
    Journal m_journal;
    std::uint64_t m_text_bytes = 0;
    bool m_found_journal = false;
    std::size_t m_zoneless = 0;
    std::set<std::string, std::less<>> m_reported_photos;
};

Decoded<void> Reading::read_file(const SourceFiles::File& file, bool only_file) {
    m_text_bytes += file.size;
    if (m_text_bytes > import_max_total_text_bytes) {
        return std::unexpected(m_files.label() + " 的文本超过 " +
                               std::to_string(import_max_total_text_bytes >> 30U) + " GB");
    }
    const std::string text = TRY(m_files.read(file.name, import_max_text_bytes));
    const bool listed =
        TRY(read_json_entries(text, file.name, [&](const Json& entry, std::size_t index) {
            return read_entry(entry, file.name, index);
        }));
    if (!listed) {
        if (only_file) {
            return std::unexpected(file.name + ": 没有 entries 列表，不是日记的导出");
        }
        m_journal.skipped.push_back(
            {.what = file.name, .why = "没有 entries 列表，不是日记的导出"});
        return {};
    }
    m_found_journal = true;
    return {};
}

std::string Reading::photo_reference(std::string_view caption, std::string_view identifier,
                                     const std::map<std::string, ListedPhoto>& listed) {
    const auto photo = listed.find(std::string(identifier));
    std::string id;
    if (photo != listed.end() && !photo->second.md5.empty()) {
        id = derived_photo_id("dayone:" + photo->second.md5);
        if (const auto* file = photo_file(m_files, photo->second)) {
            m_journal.photos.push_back({.id = id, .name = file->name, .outside = false});
        } else if (m_reported_photos.insert(photo->second.md5).second) {
            m_journal.skipped.push_back(
                {.what = "photos/" + photo->second.md5 + "." + photo->second.type,
                 .why = "文件不在导出中"});
        }
    } else {
        // Without its checksum the photo has no file to look for; the reference stays, drawn as
        // a photo that is not there.
        id = derived_photo_id("dayone-moment:" + std::string(identifier));
        if (m_reported_photos.insert(std::string(identifier)).second) {
            m_journal.skipped.push_back({.what = "图片 " + shortened(identifier),
                                         .why = photo == listed.end()
                                                    ? "条目的图片列表中没有它，文件不在导出中"
                                                    : "条目没有写它的校验和，找不到它的文件"});
        }
    }
    return "![" + std::string(caption) + "](media:" + id + ")";
}

// The text with each photo referred to by its id in this diary, on a line of its own, and the
// references to videos, audio and PDFs taken out (their lines too, when nothing else is on them).
std::string Reading::with_photos(std::string_view text,
                                 const std::map<std::string, ListedPhoto>& listed,
                                 std::set<std::string>& referenced,
                                 std::map<std::string, std::set<std::string>>& left_out) {
    LineWriter out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t bang = text.find("![", at);
        if (bang == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, bang - at));
        const auto link = moment_at(text, bang);
        if (!link) {
            out.append("![");
            at = bang + 2;
            continue;
        }
        const std::size_t after = past_spaces(text, link->end);
        const bool alone_after = after >= text.size() || text[after] == '\n';
        if (link->target.starts_with("//")) {
            const std::string_view identifier = link->target.substr(2);
            referenced.insert(std::string(identifier));
            out.end_line();
            out.append(photo_reference(link->caption, identifier, listed));
            if (!alone_after) {
                out.end_line();
            }
            at = alone_after ? link->end : after;
            continue;
        }
        // "/video/<identifier>": its kind is the part between the slashes.
        const std::string_view kind = link->target.substr(0, link->target.rfind('/') + 1);
        left_out[std::string(kind)].insert(std::string(link->target.substr(kind.size())));
        if (out.line_is_blank() && alone_after) {
            out.drop_blank_line();
            at = after + 1;
        } else {
            at = link->end;
        }
    }
    return out.take();
}

Decoded<void> Reading::read_entry(const Json& entry, std::string_view file, std::size_t index) {
    TRY(count_entry(m_journal, file));
    const std::string* uuid = json_text(entry, "uuid");
    if (uuid == nullptr || uuid->empty()) {
        m_journal.skipped.push_back(
            {.what = std::string(file) + " 的第 " + std::to_string(index + 1) + " 个条目",
             .why = "没有 uuid，无法识别"});
        return {};
    }
    const std::string* creation = json_text(entry, "creationDate");
    if (creation == nullptr) {
        m_journal.skipped.push_back(
            {.what = "条目 " + shortened(*uuid), .why = "没有创建时间，无法定日期"});
        return {};
    }
    const auto bad_time = [&](std::string_view field, std::string_view written) {
        return std::unexpected(std::string(file) + ": 条目 " + shortened(*uuid) + " 的 " +
                               std::string(field) + " “" + shortened(written) + "” 不是 " +
                               imported_years_text() + "间的时间");
    };
    const auto instant_of = [](std::string_view written) -> std::optional<sys_seconds> {
        const auto instant = parse_instant(written);
        if (!instant || !in_imported_years(year_month_day{floor<days>(*instant)})) {
            return std::nullopt;
        }
        return instant;
    };
    const auto created = instant_of(*creation);
    if (!created) {
        return bad_time("creationDate", *creation);
    }
    sys_seconds modified = *created;
    if (const std::string* written = json_text(entry, "modifiedDate")) {
        const auto instant = instant_of(*written);
        if (!instant) {
            return bad_time("modifiedDate", *written);
        }
        modified = *instant;
    }
    std::optional<TimeZone> zone;
    if (const std::string* name = json_text(entry, "timeZone")) {
        zone = TimeZone::named(*name);
    }
    if (!zone) {
        zone = TimeZone::local();
        ++m_zoneless;
    }
    const local_seconds local = zone->to_local(*created);
    if (!in_imported_years(year_month_day{floor<days>(local)})) {
        return bad_time("creationDate", *creation);
    }

    std::map<std::string, ListedPhoto> listed;
    std::vector<std::string> listed_order;
    if (const auto photos = entry.find("photos"); photos != entry.end() && photos->is_array()) {
        for (const Json& photo : *photos) {
            const std::string* identifier = json_text(photo, "identifier");
            if (identifier == nullptr || identifier->empty()) {
                continue;
            }
            const std::string* md5 = json_text(photo, "md5");
            const std::string* type = json_text(photo, "type");
            // The checksum names a file under photos/, so it may hold nothing that leaves it.
            const bool plain_md5 =
                md5 != nullptr && !md5->empty() &&
                std::ranges::all_of(*md5, [](unsigned char c) { return std::isalnum(c) != 0; });
            if (listed
                    .try_emplace(*identifier, ListedPhoto{.md5 = plain_md5 ? *md5 : "",
                                                          .type = type ? *type : "jpeg"})
                    .second) {
                listed_order.push_back(*identifier);
            }
        }
    }
    std::map<std::string, std::set<std::string>> left_out;
    for (const auto& [member, kind] :
         {std::pair{"videos", "/video/"}, std::pair{"audios", "/audio/"},
          std::pair{"pdfAttachments", "/pdfAttachment/"}}) {
        if (const auto list = entry.find(member); list != entry.end() && list->is_array()) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string* identifier = json_text((*list)[i], "identifier");
                left_out[kind].insert(identifier != nullptr ? *identifier
                                                            : "#" + std::to_string(i));
            }
        }
    }

    const std::string* written_text = json_text(entry, "text");
    std::set<std::string> referenced;
    const std::string text =
        with_photos(written_text != nullptr ? *written_text : "", listed, referenced, left_out);

    DiaryEntry made;
    made.id = derived_entry_id(JournalFormat::DayOne, *uuid);
    // The first line is the title, a heading's marks taken off, unless it is a photo: then the
    // entry has no title line.
    std::string_view rest = text;
    while (!rest.empty() && trimmed(rest.substr(0, rest.find('\n'))).empty()) {
        const std::size_t newline = rest.find('\n');
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    }
    const std::string_view first_line = rest.substr(0, rest.find('\n'));
    if (!trimmed(first_line).starts_with("![")) {
        std::string_view title = trimmed(first_line);
        const std::size_t hashes = std::min(title.find_first_not_of('#'), title.size());
        if (hashes >= 1 && hashes <= 6 &&
            (hashes == title.size() || title[hashes] == ' ' || title[hashes] == '\t')) {
            title = trimmed(title.substr(hashes));
            // A closing run of marks, "# Title #", is not part of the heading either.
            const std::size_t closing = title.find_last_not_of('#');
            if (closing != std::string_view::npos && closing + 1 < title.size() &&
                (title[closing] == ' ' || title[closing] == '\t')) {
                title = trimmed(title.substr(0, closing));
            }
        }
        made.title = without_escapes(title);
        rest.remove_prefix(std::min(first_line.size() + 1, rest.size()));
        while (!rest.empty() && trimmed(rest.substr(0, rest.find('\n'))).empty()) {
            const std::size_t newline = rest.find('\n');
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        }
    }
    std::string content = without_needless_escapes(rest);
    content.erase(content.find_last_not_of(" \t\r\n") + 1);
    const auto add_line = [&](std::string_view line) {
        if (!content.empty()) {
            content += "\n\n";
        }
        content += line;
    };
    // Photos the entry lists without referring to them, as older exports wrote, go at its end.
    for (const std::string& identifier : listed_order) {
        if (!referenced.contains(identifier)) {
            add_line(photo_reference("", identifier, listed));
        }
    }
    if (const auto place = entry.find("location"); place != entry.end() && place->is_object()) {
        std::vector<std::string_view> parts;
        for (const char* part : {"placeName", "localityName", "administrativeArea", "country"}) {
            const std::string* name = json_text(*place, part);
            const std::string_view piece = name != nullptr ? trimmed(*name) : "";
            if (!piece.empty() && std::ranges::find(parts, piece) == parts.end()) {
                parts.push_back(piece);
            }
        }
        if (!parts.empty()) {
            std::string line = "📍 ";
            for (std::size_t i = 0; i < parts.size(); ++i) {
                line += (i == 0 ? "" : ", ") + std::string(parts[i]);
            }
            add_line(line);
        }
    }
    made.content = std::move(content);
    made.mood = m_context.default_mood;
    if (const auto weather = entry.find("weather"); weather != entry.end()) {
        const std::string* description = json_text(*weather, "conditionsDescription");
        if (description == nullptr) {
            description = json_text(*weather, "weatherCode");
        }
        made.weather = description != nullptr ? weather_emoji(*description) : "";
    }
    std::vector<std::string> tags;
    if (const auto list = entry.find("tags"); list != entry.end() && list->is_array()) {
        for (const Json& tag : *list) {
            if (tag.is_string()) {
                tags.push_back(tag.get<std::string>());
            }
        }
    }
    if (const auto starred = entry.find("starred");
        starred != entry.end() && starred->is_boolean() && starred->get<bool>()) {
        tags.emplace_back(starred_tag);
    }
    made.tags = tag_text(tags);
    made.date = local_date_text(local);
    made.created_at = instant_text(*created);
    made.updated_at = instant_text(modified);

    std::string dropped;
    for (const auto& [kind, word] : {std::pair{"/video/", "视频"}, std::pair{"/audio/", "音频"},
                                     std::pair{"/pdfAttachment/", "PDF"}}) {
        if (const auto found = left_out.find(kind); found != left_out.end()) {
            dropped +=
                (dropped.empty() ? "" : "、") + std::to_string(found->second.size()) + " 个" + word;
            left_out.erase(found);
        }
    }
    std::size_t other = 0;
    for (const auto& [kind, identifiers] : left_out) {
        other += identifiers.size();
    }
    if (other > 0) {
        dropped += (dropped.empty() ? "" : "、") + std::to_string(other) + " 个附件";
    }
    if (!dropped.empty()) {
        m_journal.skipped.push_back(
            {.what = entry_label(made), .why = "含 " + dropped + "，这本日记不收，已去掉"});
    }
    add_entry(m_journal, m_context, std::move(made));
    return {};
}

Journal Reading::finish() {
    if (m_zoneless > 0) {
        m_journal.skipped.push_back({.what = "时区",
                                     .why = std::to_string(m_zoneless) +
                                            " 个条目没有时区或时区无法识别，按本机的时区定日期"});
    }
    m_journal.format = JournalFormat::DayOne;
    return std::move(m_journal);
}

}  // namespace

Decoded<Journal> read_dayone(const SourceFiles& files, const JournalContext& context) {
    std::vector<const SourceFiles::File*> journals;
    for (const SourceFiles::File& file : files.files()) {
        if (files.is_single_file() ||
            (file.name.find('/') == std::string::npos && has_json_extension(file.name))) {
            journals.push_back(&file);
        }
    }
    if (journals.empty()) {
        return std::unexpected(files.label() + " 中没有日记的 JSON 文件");
    }
    // Nothing here throws but for want of memory, which ends this import, not the program.
    try {
        Reading reading(files, context);
        for (const SourceFiles::File* file : journals) {
            TRY(reading.read_file(*file, journals.size() == 1));
        }
        if (!reading.found_journal()) {
            return std::unexpected(files.label() + " 中没有日记的 JSON 文件（含 entries 列表）");
        }
        return reading.finish();
    } catch (const std::exception&) {
        return std::unexpected(files.label() + ": 内存不足，无法读取");
    }
}

}  // namespace quillnest
