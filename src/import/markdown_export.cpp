#include "import/markdown_export.hpp"

#include "archive/zip_writer.hpp"
#include "base/clock.hpp"
#include "base/parallel.hpp"
#include "base/result.hpp"
#include "base/utf8.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_links.hpp"
#include "media/photo_id.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace quillnest {

namespace {

constexpr std::string_view media_prefix = "media:";
constexpr std::string_view undated_folder = "无日期";
constexpr std::string_view untitled = "无标题";
constexpr std::string_view note_extension = ".md";
// Past a few threads the notes are packed faster than the rest of the export can use them.
constexpr std::size_t most_packing_threads = 8;
// The longest file name most file systems take, in bytes.
constexpr std::size_t longest_name = 255;

void append_hex_escape(std::string& out, char prefix, char32_t value, int digits) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    out.push_back('\\');
    out.push_back(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(hex[(value >> static_cast<unsigned>(shift)) & 0xFU]);
    }
}

// The text as a YAML double-quoted scalar that reads back to exactly these bytes. Escaped: the
// quote and the backslash; every character YAML does not let a document hold as it is (the
// control characters, U+FEFF, U+FFFE and U+FFFF); and the ones a reader folds as line breaks
// (U+0085, U+2028, U+2029), which would otherwise turn into spaces.
void append_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t place = 0; place < text.size();) {
        const auto [value, length] = code_point_at(text, place);
        switch (value) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            default:
                if (value < 0x20 || value == 0x7F) {
                    append_hex_escape(out, 'x', value, 2);
                } else if ((value >= 0x80 && value <= 0x9F) || value == 0x2028 || value == 0x2029 ||
                           value == 0xFEFF || value == 0xFFFE || value == 0xFFFF) {
                    append_hex_escape(out, 'u', value, 4);
                } else {
                    append_utf8(out, value);
                }
        }
        place += length;
    }
    out.push_back('"');
}

// The tags as a flow list when the text is the diary's own form of its pieces, "a, b"; any other
// text as one string, so that it reads back as it was.
void append_tags(std::string& out, std::string_view tags) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= tags.size();) {
        const std::size_t end = std::min(tags.find(',', start), tags.size());
        pieces.emplace_back(tags.substr(start, end - start));
        start = end + 1;
    }
    if (tag_text(pieces) != tags) {
        append_quoted(out, tags);
        return;
    }
    out.push_back('[');
    bool first = true;
    for (const std::string& piece : pieces) {
        // The text's own form holds no empty piece and no spaces around one; only "" splits into
        // an empty piece, and it is the empty list.
        if (piece.empty()) {
            continue;
        }
        const auto begin = piece.find_first_not_of(' ');
        const auto end = piece.find_last_not_of(' ');
        if (!first) {
            out += ", ";
        }
        first = false;
        append_quoted(out, std::string_view(piece).substr(begin, end - begin + 1));
    }
    out.push_back(']');
}

std::string front_matter(const DiaryEntry& entry) {
    std::string out = "---\n";
    const std::array<std::pair<std::string_view, const std::string*>, 5> before_tags{{
        {"id", &entry.id},
        {"title", &entry.title},
        {"date", &entry.date},
        {"mood", &entry.mood},
        {"weather", &entry.weather},
    }};
    for (const auto& [key, value] : before_tags) {
        out.append(key);
        out += ": ";
        append_quoted(out, *value);
        out.push_back('\n');
    }
    out += "tags: ";
    append_tags(out, entry.tags);
    out += "\ncreated_at: ";
    append_quoted(out, entry.created_at);
    out += "\nupdated_at: ";
    append_quoted(out, entry.updated_at);
    out += "\n---\n";
    return out;
}

bool forbidden_in_names(char32_t value) {
    constexpr std::u32string_view reserved = U"/\\:*?\"<>|";
    return value < 0x20 || value == 0x7F || (value >= 0x80 && value <= 0x9F) ||
           reserved.find(value) != std::u32string_view::npos;
}

std::string_view without_ends(std::string_view text) {
    constexpr std::string_view ends = " .";
    const auto first = text.find_first_not_of(ends);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(ends) - first + 1);
}

// The title as a name: each character some file system refuses as "_", a line break or tab as a
// space, no space or dot at either end (which Windows drops), at most `most` bytes, never ending
// inside a character.
std::string title_as_name(std::string_view title, std::size_t most) {
    std::string safe;
    for (std::size_t place = 0; place < title.size();) {
        const auto [value, length] = code_point_at(title, place);
        if (value == U'\n' || value == U'\r' || value == U'\t') {
            safe.push_back(' ');
        } else if (forbidden_in_names(value) || value == U'\uFFFD') {
            safe.push_back('_');
        } else {
            safe.append(title.substr(place, length));
        }
        place += length;
    }
    std::string_view name = without_ends(safe);
    if (name.size() > most) {
        std::size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        name = without_ends(name.substr(0, cut));
    }
    return name.empty() ? std::string(untitled) : std::string(name);
}

// The folder an entry's file goes in: `YYYY/MM` of its date, or `无日期` when it has none.
struct Place {
    std::string folder;
    std::string date_prefix;
    // From the folder back to the top, for the links to the photos.
    std::string to_top;
};

Place place_of(const DiaryEntry& entry) {
    const auto date = parse_date(entry.date);
    if (!date || date_text(*date) != entry.date) {
        return {.folder = std::string(undated_folder), .date_prefix = {}, .to_top = "../"};
    }
    return {.folder = entry.date.substr(0, 4) + "/" + entry.date.substr(5, 2),
            .date_prefix = entry.date + " ",
            .to_top = "../../"};
}

// Whether Windows keeps the name for a device (`CON`, `NUL`, `COM1`, …), with any extension.
bool is_device_name(std::string_view name) {
    constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
    const std::string stem = ascii_lowered(name.substr(0, name.find('.')));
    if (std::ranges::find(plain, stem) != plain.end()) {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Names given so far, told apart as a file system that ignores case would.
class NoteNames {
  public:
    std::string take(const Place& place, std::string_view title) {
        // Where the copies of a title stopped, so that many entries of one title cost no more
        // than as many names.
        int& copy = m_copies[place.folder + "/" + place.date_prefix + std::string(title)];
        for (++copy;; ++copy) {
            const std::string suffix = copy == 1 ? "" : " (" + std::to_string(copy) + ")";
            // Room for the "_" a device's name takes, where no date comes first.
            const std::size_t room = longest_name - place.date_prefix.size() - suffix.size() -
                                     note_extension.size() - (place.date_prefix.empty() ? 1 : 0);
            const std::string base = title_as_name(title, room);
            std::string name = place.folder;
            name += '/';
            name += place.date_prefix;
            if (place.date_prefix.empty() && is_device_name(base)) {
                name += '_';
            }
            name += base;
            name += suffix;
            name += note_extension;
            if (m_taken.insert(ascii_lowered(name)).second) {
                return name;
            }
        }
    }

  private:
    std::set<std::string, std::less<>> m_taken;
    std::map<std::string, int, std::less<>> m_copies;
};

}  // namespace

Decoded<std::string> markdown_archive(const std::vector<DiaryEntry>& entries,
                                      const std::vector<ArchivePhoto>& photos,
                                      std::chrono::system_clock::time_point made) {
    std::map<std::string, ImageKind, std::less<>> kinds;
    for (const ArchivePhoto& photo : photos) {
        kinds.emplace(photo.id, photo.kind);
    }
    // In the order of their days, so that of two entries of one day and title the earlier one
    // keeps the plain name in every export.
    std::vector<const DiaryEntry*> ordered;
    ordered.reserve(entries.size());
    for (const DiaryEntry& entry : entries) {
        ordered.push_back(&entry);
    }
    std::ranges::sort(ordered, [](const DiaryEntry* one, const DiaryEntry* other) {
        return std::tie(one->date, one->created_at, one->id) <
               std::tie(other->date, other->created_at, other->id);
    });

    // Refused before any note is written, as the writer would refuse the first one past it.
    if (entries.size() + photos.size() > ZipWriter::max_entries) {
        return std::unexpected("文件过多");
    }
    // The names first, one after another, since each depends on those given before it.
    NoteNames names;
    std::vector<Place> places;
    std::vector<std::string> note_names;
    places.reserve(ordered.size());
    note_names.reserve(ordered.size());
    for (const DiaryEntry* entry : ordered) {
        places.push_back(place_of(*entry));
        note_names.push_back(names.take(places.back(), entry->title));
    }

    // Each note is a deflate stream of its own, and packing them is most of the export's time:
    // they are written and packed side by side, then put in the archive in their order.
    std::vector<std::expected<PackedEntry, std::string>> notes(ordered.size());
    std::vector<ZipPacker> packers(std::min(usable_cores(), most_packing_threads));
    parallel_for(ordered.size(), packers.size(), [&](std::size_t worker, std::size_t index) {
        const DiaryEntry& entry = *ordered[index];
        const Place& place = places[index];
        std::string note = front_matter(entry);
        // A photo the diary does not hold keeps a link of the same form, to a file that is not
        // there: the import knows the id by the name and keeps the reference.
        note += replace_image_targets(entry.content, [&](const ImageLink& link) {
            std::optional<std::string> target;
            if (link.target.starts_with(media_prefix)) {
                const std::string_view id = link.target.substr(media_prefix.size());
                if (is_photo_id(id)) {
                    const auto kind = kinds.find(id);
                    target =
                        place.to_top + archive_photo_name(id, kind == kinds.end() ? ImageKind::Jpeg
                                                                                  : kind->second);
                }
            }
            return target;
        });
        notes[index] = packers[worker].pack(note, ZipMethod::Deflated);
    });

    ZipWriter writer(made);
    for (std::size_t index = 0; index < notes.size(); ++index) {
        if (!notes[index]) {
            return std::unexpected(std::move(notes[index].error()));
        }
        TRY(writer.add(note_names[index], *notes[index]));
    }
    // The copies are JPEG or WebP already: packing them again would only cost time.
    for (const ArchivePhoto& photo : photos) {
        TRY(writer.add(archive_photo_name(photo.id, photo.kind), photo.bytes, ZipMethod::Stored));
    }
    return writer.finish();
}

}  // namespace quillnest
