#include "import/rednotebook_reader.hpp"

#include "base/result.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"
#include "import/txt2tags_hashtags.hpp"
#include "import/txt2tags_markdown.hpp"
#include "import/yaml_tree.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace quillnest {

// Its own namespace, so that its helpers never meet those of the files built beside it.
namespace rednotebook_reading {
namespace {

namespace fs = std::filesystem;

// `YYYY-MM.txt`, the name the GTK diary gives a month; nothing for any other name, or a month
// that cannot be.
std::optional<std::chrono::year_month> month_of(std::string_view name) {
    if (name.size() != 11 || !name.ends_with(".txt") || name[4] != '-') {
        return std::nullopt;
    }
    int year = 0;
    int month = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        if (i == 4) {
            continue;
        }
        if (name[i] < '0' || name[i] > '9') {
            return std::nullopt;
        }
        int& part = i < 4 ? year : month;
        part = part * 10 + (name[i] - '0');
    }
    if (year < 1 || month < 1 || month > 12) {
        return std::nullopt;
    }
    return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
}

// A text cut short for a reason, never inside a character, on one line.
std::string shown(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::size_t cut = std::min(text.size(), longest);
    while (cut > 0 && cut < text.size() &&
           (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    std::string out(text.substr(0, cut));
    std::ranges::replace(out, '\n', ' ');
    return cut < text.size() ? out + "…" : out;
}

// The text without the blank lines it starts with; the first line's own indent stays.
std::string_view without_blank_start(std::string_view text) {
    while (true) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos || !trimmed(text.substr(0, end)).empty()) {
            return trimmed(text).empty() ? std::string_view{} : text;
        }
        text.remove_prefix(end + 1);
    }
}

// The images the days link to, each looked for once: a file of the journal's own when the link
// is relative and the file is there, else a file on this computer, checked to be there without
// being read. What cannot come is said once.
class PhotoFinder {
  public:
    PhotoFinder(const SourceFiles& files, Journal& journal) : m_files(files), m_journal(journal) {
        if (!files.is_archive()) {
            std::error_code error;
            const fs::path chosen = fs::absolute(fs::path(files.label()), error);
            if (!error) {
                m_folder = files.is_single_file() ? chosen.parent_path() : chosen;
            }
        }
    }

    std::optional<std::string> id_of(std::string_view written) {
        if (const auto known = m_known.find(written); known != m_known.end()) {
            return known->second;
        }
        auto id = look_for(written);
        m_known.emplace(std::string(written), id);
        return id;
    }

  private:
    void skip(std::string_view written, std::string why) {
        m_journal.skipped.push_back({.what = std::string(written), .why = std::move(why)});
    }

    std::optional<std::string> add(std::string_view identity, std::uint64_t size, std::string name,
                                   bool outside) {
        std::string named = "rednotebook:";
        named.append(identity);
        named.push_back('\0');
        named += std::to_string(size);
        std::string id = derived_photo_id(named);
        m_journal.photos.push_back({.id = id, .name = std::move(name), .outside = outside});
        return id;
    }

    std::optional<std::string> look_for(std::string_view written) {
        if (!is_photo_path(written)) {
            skip(written, "不是能导入的图片格式（JPEG、PNG、WebP、GIF、HEIC），保留为文字");
            return std::nullopt;
        }
        if (written.find('\0') != std::string_view::npos) {
            skip(written, "图片文件不在这台电脑上");
            return std::nullopt;
        }
        fs::path path;
        if (!written.starts_with('/')) {
            // The GTK diary takes a relative link from its data folder.
            if (const auto name = resolve_relative("", written)) {
                if (const SourceFiles::File* file = m_files.find(*name)) {
                    const std::string identity =
                        m_folder.empty() ? *name : (m_folder / *name).string();
                    return add(identity, file->size, *name, false);
                }
            }
            if (m_folder.empty()) {
                skip(written, "图片文件不在导出中");
                return std::nullopt;
            }
            path = (m_folder / fs::path(std::string(written))).lexically_normal();
        } else {
            path = fs::path(std::string(written)).lexically_normal();
        }
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::exists(status)) {
            skip(written, "图片文件不在这台电脑上");
            return std::nullopt;
        }
        if (!fs::is_regular_file(status)) {
            skip(written, fs::is_symlink(status) ? "图片是一个链接，不跟随读取" : "不是普通文件");
            return std::nullopt;
        }
        const std::uintmax_t size = fs::file_size(path, error);
        if (error) {
            skip(written, "图片文件无法读取");
            return std::nullopt;
        }
        return add(path.string(), size, path.string(), true);
    }

    const SourceFiles& m_files;
    Journal& m_journal;
    // The data folder on this computer, for relative links; empty for an archive.
    fs::path m_folder;
    std::map<std::string, std::optional<std::string>, std::less<>> m_known;
};

// Tags as the diary keeps them: on one line, and once whatever their case, the first spelling
// kept, so that a category "Work" and the hashtag "#work" are one tag.
std::string settled_tags(const std::vector<std::string>& tags) {
    std::vector<std::string> kept;
    std::set<std::string, std::less<>> seen;
    for (std::string tag : tags) {
        std::ranges::replace_if(
            tag, [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
        const std::string_view words = trimmed(tag);
        if (words.empty() || !seen.insert(lower_case_text(words)).second) {
            continue;
        }
        kept.emplace_back(words);
    }
    return tag_text(kept);
}

struct MonthContext {
    const SourceFiles::File& file;
    std::chrono::year_month month;
    const TimeZone& zone;
    const JournalContext& context;
    PhotoFinder& photos;
    Journal& journal;
};

// A day's number in the month, written as YAML writes an integer key.
std::optional<std::chrono::year_month_day> day_of(const YamlNode& key,
                                                  std::chrono::year_month month) {
    if (key.kind != YamlNode::Kind::Scalar || !key.plain || key.text.empty() ||
        key.text.size() > 2 || key.text.front() == '0' ||
        !std::ranges::all_of(key.text, is_ascii_digit)) {
        return std::nullopt;
    }
    unsigned number = 0;
    for (const char c : key.text) {
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    const auto day = std::chrono::year_month_day{month / std::chrono::day{number}};
    if (!day.ok()) {
        return std::nullopt;
    }
    return day;
}

// The day written under `day_key`, on the date it names.
Decoded<void> read_day(const YamlNode& day_key, const YamlNode& day,
                       std::chrono::year_month_day date, const MonthContext& month) {
    const std::string date_text = local_date_text(std::chrono::local_days{date});
    std::string text;
    std::vector<std::string> tags;
    for (const auto& [key, value] : day.members) {
        if (key.kind != YamlNode::Kind::Scalar || key.is_null()) {
            month.journal.skipped.push_back(
                {.what = date_text, .why = "有一项标签无法识别，未导入"});
            continue;
        }
        if (key.text == "text") {
            if (value.kind == YamlNode::Kind::Scalar) {
                text = value.is_null() ? std::string() : value.text;
            } else {
                month.journal.skipped.push_back(
                    {.what = date_text, .why = "这一天的文字无法识别，未导入"});
            }
            continue;
        }
        if (value.is_null()) {
            tags.push_back(key.text);
            continue;
        }
        if (value.kind == YamlNode::Kind::Mapping) {
            // A category is a tag of its own, as the GTK diary's tag cloud counts it, and its
            // entries ("Work" with "Meeting") are tags beside it. Older data folders keep plain
            // tags as the entries of a category named "Tags", which is no tag itself.
            if (key.text != "Tags") {
                tags.push_back(key.text);
            }
            for (const auto& [entry, ignored] : value.members) {
                if (entry.kind == YamlNode::Kind::Scalar && !entry.is_null()) {
                    tags.push_back(entry.text);
                }
            }
            continue;
        }
        tags.push_back(key.text);
        month.journal.skipped.push_back({.what = date_text + " 的标签“" + shown(key.text) + "”",
                                         .why = "标签下的内容无法识别，只导入了标签"});
    }
    for (std::string& hashtag : txt2tags_hashtags(text)) {
        tags.push_back(std::move(hashtag));
    }
    if (trimmed(text).empty() && tags.empty()) {
        return {};
    }
    TRY(count_entry(month.journal, month.file.name, day_key.line));

    const PhotoLookup photo_id = [&](std::string_view path) {
        return month.photos.id_of(path);
    };
    // A day whose text opens with a heading takes it as its title; the diary's list shows
    // titles, and a day of the GTK diary has no other.
    std::string title;
    std::string_view body = without_blank_start(text);
    const std::string_view first_line = body.substr(0, body.find('\n'));
    if (auto heading = txt2tags_heading_title(first_line); heading && !heading->empty()) {
        title = std::move(*heading);
        body = first_line.size() < body.size() ? body.substr(first_line.size() + 1)
                                               : std::string_view{};
    }
    std::string content(without_blank_start(txt2tags_to_markdown(body, photo_id)));

    const auto created = month.zone.to_instant(std::chrono::local_days{date});
    const auto updated = std::max(created, month.file.modified);
    add_entry(month.journal, month.context,
              {
                  .id = derived_entry_id(JournalFormat::RedNotebook, date_text),
                  .title = std::move(title),
                  .content = std::move(content),
                  .mood = month.context.default_mood,
                  .weather = {},
                  .tags = settled_tags(tags),
                  .date = date_text,
                  .created_at = instant_text(created),
                  .updated_at = instant_text(updated),
              });
    return {};
}

Decoded<void> read_month(const YamlNode& root, const MonthContext& month) {
    const std::string& name = month.file.name;
    if (root.is_null()) {
        return {};
    }
    if (root.kind != YamlNode::Kind::Mapping) {
        return std::unexpected(line_reason(name, root.line, "不是按日记下的一个月"));
    }
    for (const auto& [key, value] : root.members) {
        const auto date = day_of(key, month.month);
        if (!date) {
            const std::string what =
                key.kind == YamlNode::Kind::Scalar ? "“" + shown(key.text) + "”" : "这一项";
            return std::unexpected(line_reason(
                name, key.line,
                what + " 不是 " + std::to_string(static_cast<int>(month.month.year())) + " 年 " +
                    std::to_string(static_cast<unsigned>(month.month.month())) + " 月中的一天"));
        }
        if (value.is_null()) {
            continue;
        }
        if (value.kind != YamlNode::Kind::Mapping) {
            month.journal.skipped.push_back(
                {.what = local_date_text(std::chrono::local_days{*date}),
                 .why = "这一天的内容无法识别，未导入"});
            continue;
        }
        TRY(read_day(key, value, *date, month));
    }
    return {};
}

Decoded<Journal> read_months(const SourceFiles& files, const JournalContext& context) {
    Journal journal{
        .format = JournalFormat::RedNotebook, .entries = {}, .photos = {}, .skipped = {}};
    const TimeZone zone = TimeZone::local();
    PhotoFinder photos(files, journal);
    std::uint64_t total = 0;
    bool any_month = false;
    for (const SourceFiles::File& file : files.files()) {
        const auto month =
            file.name.find('/') == std::string::npos ? month_of(file.name) : std::nullopt;
        if (!month) {
            continue;
        }
        any_month = true;
        if (month->year() < std::chrono::year{import_first_year} ||
            month->year() > std::chrono::year{import_last_year}) {
            return std::unexpected(file.name + ": 日期不在 " + std::to_string(import_first_year) +
                                   " 年至 " + std::to_string(import_last_year) + " 年之间");
        }
        if (file.size > import_max_total_text_bytes - total) {
            return std::unexpected(file.name + ": 月份文件合计超过 " +
                                   std::to_string(import_max_total_text_bytes >> 20U) + " MB");
        }
        std::string text = TRY(files.read(file.name, import_max_text_bytes));
        total += text.size();
        TRY(check_text(text, file.name));
        const YamlNode root = TRY(parse_yaml(text, file.name));
        // The tree holds its own copy of every text; the file's bytes are not needed any more.
        std::string().swap(text);
        TRY(read_month(root, {.file = file,
                              .month = *month,
                              .zone = zone,
                              .context = context,
                              .photos = photos,
                              .journal = journal}));
    }
    if (!any_month) {
        return std::unexpected(files.label() + " 中没有 YYYY-MM.txt 这样的月份文件");
    }
    return journal;
}

}  // namespace
}  // namespace rednotebook_reading

Decoded<Journal> read_rednotebook(const SourceFiles& files, const JournalContext& context) {
    try {
        return rednotebook_reading::read_months(files, context);
    } catch (const std::exception& error) {
        // Memory running out on a huge journal is the one failure expected here.
        return std::unexpected("无法读取 " + files.label() + ": " + error.what());
    }
}

}  // namespace quillnest
