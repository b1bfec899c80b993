/*
 * Keeps the sync folder's layout on disk: diary.json at the top, and below it one folder per
 * device with its numbered files and photos. A SyncFolder holds two paths and caches nothing, so
 * each call looks at the disk afresh and a listed file may be gone by the time it is read. Reads
 * go through read_whole, which turns failures into a reason; writes go to a temporary name first,
 * then take their final name by link or rename, and end with sync_path on the folder. Listings
 * skip what they do not recognise and come back sorted.
 */
#include "sync/sync_folder.hpp"

#include "base/private_files.hpp"
#include "db/snapshot.hpp"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace quillnest {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// decode_diary_file accepts this number alone, so raising it makes existing folders unreadable
// unless the decoder learns to take both.
constexpr int diary_file_format = 1;
constexpr const char* diary_file_name = "diary.json";
constexpr const char* devices_folder_name = "devices";
// diary.json is a few hundred bytes.
constexpr std::uint64_t largest_diary_file = std::uint64_t{1} << 20U;

// Takes the error number as an argument because errno may be overwritten by cleanup before the
// message is built.
AppError unavailable(const std::string& what, int error_number) {
    return AppError::sync_folder_unavailable(what + ": " +
                                             std::generic_category().message(error_number));
}

Result<void> make_folder(const fs::path& folder) {
    const auto made = make_private_folder(folder);
    if (!made) {
        return unavailable("无法创建 " + folder.string(), made.error().error_number);
    }
    return {};
}

Result<void> write_temporary(const fs::path& temporary, std::string_view bytes) {
    const auto written = write_private_file(temporary, bytes);
    if (!written) {
        return unavailable("无法写入 " + temporary.string(), written.error().error_number);
    }
    return {};
}

// Every file of the folder is read as one another program may have written: see
// read_foreign_file. What comes back when it is not read is why.
Decoded<std::string> read_whole(const fs::path& file, std::uint64_t limit,
                                std::optional<std::size_t> last) {
    // With `last` empty the whole file is wanted, otherwise just that many bytes from its end.
    auto bytes = read_foreign_file(file, limit, last);
    if (bytes) {
        return std::move(*bytes);
    }
    switch (bytes.error().step) {
        case FileFailure::Step::Kind:
            return std::unexpected("不是普通文件");
        case FileFailure::Step::Size:
            // The shift turns bytes into whole megabytes: the diary file's limit of 1 << 20 shows
            // as 1.
            return std::unexpected("文件过大，上限 " + std::to_string(limit >> 20U) + " MB");
        case FileFailure::Step::Open:
            return std::unexpected("无法打开");
        default:
            return std::unexpected("无法读取");
    }
}

}  // namespace

std::string encode_diary_file(const DiaryFile& file) {
    // ordered_json keeps the members in the order written here; the plain json type would sort
    // them by name.
    const nlohmann::ordered_json encoded = {{"format", diary_file_format},
                                            {"diary_id", file.diary_id},
                                            {"salt", file.salt},
                                            {"verifier", file.verifier},
                                            {"encrypted_sync_key", file.encrypted_sync_key}};
    return encoded.dump(2) + "\n";
}

Decoded<DiaryFile> decode_diary_file(std::string_view text) {
    // The false turns exceptions off, so malformed text comes back as a discarded value and is
    // reported like any other bad file.
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::unexpected("diary.json 不是 JSON 对象");
    }
    const auto format = value.find("format");
    if (format == value.end() || !format->is_number_integer()) {
        return std::unexpected("diary.json 缺少格式版本");
    }
    // Tested before the other members, so a file in another format is reported as unsupported
    // rather than as lacking a field.
    if (*format != diary_file_format) {
        return std::unexpected("格式版本 " + format->dump() + " 不受支持");
    }
    DiaryFile file;
    // Each member name is paired with the string it fills. A field added to DiaryFile needs an
    // entry here and in encode_diary_file.
    for (auto [name, target] :
         {std::pair{"diary_id", &file.diary_id}, std::pair{"salt", &file.salt},
          std::pair{"verifier", &file.verifier},
          std::pair{"encrypted_sync_key", &file.encrypted_sync_key}}) {
        const auto member = value.find(name);
        // The order matters: the end iterator must not be dereferenced, and get_ref throws on a
        // value that is not a string.
        if (member == value.end() || !member->is_string() ||
            member->get_ref<const std::string&>().empty()) {
            return std::unexpected(std::string("diary.json 的 ") + name + " 无效");
        }
        *target = member->get<std::string>();
    }
    return file;
}

// Only joins paths; nothing is created or checked until a method is called.
SyncFolder::SyncFolder(const fs::path& chosen)
    : m_chosen(chosen), m_root(chosen / "quillnest-sync") {}

// Looks at the chosen folder, not at quillnest-sync inside it, so it can succeed before anything
// has been started there.
Result<void> SyncFolder::check_available() const {
    std::error_code error;
    // Follows symbolic links, so a link to a directory is accepted. A status that cannot be
    // determined counts as absent in the next test.
    const fs::file_status status = fs::status(m_chosen, error);
    if (!fs::exists(status)) {
        return AppError::sync_folder_unavailable("文件夹不存在");
    }
    if (!fs::is_directory(status)) {
        return AppError::sync_folder_unavailable("不是文件夹");
    }
    // Adding or removing a name in a directory takes both write and search permission.
    if (::access(m_chosen.c_str(), W_OK | X_OK) != 0) {
        return AppError::sync_folder_unavailable("无法写入");
    }
    return {};
}

bool holds_synced_diary(const fs::path& chosen) {
    return SyncFolder(chosen).started();
}

bool SyncFolder::started() const {
    std::error_code error;
    // An error while looking counts as not started, since the error code is not examined.
    return fs::exists(m_root / diary_file_name, error);
}

// Has three outcomes callers tell apart: an empty optional when there is no diary file, an
// unavailable error when it cannot be read, and an unreadable error when its content does not
// decode.
Result<std::optional<DiaryFile>> SyncFolder::read_diary_file() const {
    if (!started()) {
        return std::optional<DiaryFile>();
    }
    auto read_text = read(m_root / diary_file_name, largest_diary_file);
    if (!read_text) {
        return AppError::sync_folder_unavailable(std::string(diary_file_name) + " " +
                                                 read_text.error());
    }
    const std::string& text = *read_text;
    auto file = decode_diary_file(text);
    if (!file) {
        return AppError::sync_data_unreadable(file.error());
    }
    return std::optional<DiaryFile>(std::move(*file));
}

Result<void> SyncFolder::start(const DiaryFile& file) const {
    TRY(make_folder(m_root));
    // Made before diary.json appears, so a device that sees the diary file finds the devices
    // folder in place too.
    TRY(make_folder(m_root / devices_folder_name));
    const fs::path target = m_root / diary_file_name;
    const fs::path temporary = temporary_for(target);
    TRY(write_temporary(temporary, encode_diary_file(file)));
    // A link, unlike a rename, never replaces a diary file another device wrote meanwhile.
    const int linked = ::link(temporary.c_str(), target.c_str());
    // Saved at once, because the unlink that follows may change errno. The temporary name goes in
    // either case: after a successful link the file lives on under its final name.
    const int error_number = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        return unavailable("无法写入 " + target.string(), error_number);
    }
    return sync_path(m_root);
}

std::vector<std::string> SyncFolder::devices() const {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code passed, a folder that is missing or cannot be opened gives an empty
    // range, so the result is an empty list and not a failure.
    for (const auto& item : fs::directory_iterator(m_root / devices_folder_name, error)) {
        const std::string name = item.path().filename().string();
        // Device names have no parser to vet them, so these two tests are the whole filter.
        if (!left_behind(name) && item.is_directory(error)) {
            found.push_back(name);
        }
    }
    // Directory order is unspecified; sorting makes every caller visit devices in the same order.
    std::ranges::sort(found);
    return found;
}

std::vector<fs::path> SyncFolder::arrivals(const std::string& own) const {
    // The parent folder is listed even when there are no devices. With devices a, b and c and
    // `own` being b, the result is the parent, a and c.
    std::vector<fs::path> watched{m_root / devices_folder_name};
    for (const std::string& device : devices()) {
        if (device != own) {
            watched.push_back(device_folder(device));
        }
    }
    return watched;
}

std::vector<FoundFile> SyncFolder::files(const std::string& device) const {
    std::vector<FoundFile> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(device_folder(device), error)) {
        const std::string name = item.path().filename().string();
        if (left_behind(name)) {
            continue;
        }
        // Whatever the name stands for, the reader finds out and says why it passes it over.
        if (const auto parsed = parse_file_name(name)) {
            found.push_back({.name = *parsed, .path = item.path()});
        }
    }
    // Compares the parsed names, so sequence comes first and kind breaks a tie: 7.change sorts
    // before 7.snapshot, both with their zeros.
    std::ranges::sort(found, {}, &FoundFile::name);
    return found;
}

Decoded<std::string> SyncFolder::read(const fs::path& file, std::uint64_t limit) const {
    return read_whole(file, limit, std::nullopt);
}

Decoded<std::string> SyncFolder::read_last(const fs::path& file, std::size_t count) const {
    // The count serves as both the size limit and the length of the tail, so no more than that is
    // asked for however large the file is.
    return read_whole(file, count, count);
}

std::vector<FoundPhoto> SyncFolder::photos(const std::string& device) const {
    std::vector<FoundPhoto> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(device_folder(device), error)) {
        auto id = parse_photo_file_name(item.path().filename().string());
        // Unlike files(), this checks the type itself, so a directory under a photo's name is
        // passed over silently.
        if (id && item.is_regular_file(error)) {
            found.push_back({.id = std::move(*id), .path = item.path()});
        }
    }
    std::ranges::sort(found, {}, &FoundPhoto::id);
    return found;
}

Result<void> SyncFolder::write(const std::string& device, const SyncFileName& name,
                               std::string_view bytes) const {
    return write_named(device, file_name(name), bytes);
}

Result<void> SyncFolder::write_photo(const std::string& device, std::string_view photo_id,
                                     std::string_view bytes) const {
    return write_named(device, photo_file_name(photo_id), bytes);
}

// Shared by both kinds of write. It creates any missing folder on the way, so a device's first
// file needs no separate setup.
Result<void> SyncFolder::write_named(const std::string& device, const std::string& name,
                                     std::string_view bytes) const {
    TRY(make_folder(m_root));
    TRY(make_folder(m_root / devices_folder_name));
    const fs::path folder = device_folder(device);
    TRY(make_folder(folder));
    const fs::path target = folder / name;
    const fs::path temporary = temporary_for(target);
    TRY(write_temporary(temporary, bytes));
    // Replaces a file already under that name in one step, so a reader sees the old content or the
    // new, never half of it. start() uses a link instead because there an existing file must win.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Taken before the unlink, which may overwrite errno.
        const int error_number = errno;
        ::unlink(temporary.c_str());
        return unavailable("无法写入 " + target.string(), error_number);
    }
    return sync_path(folder);
}

Result<void> SyncFolder::remove(const fs::path& file) const {
    // A file already gone counts as removed, so repeating a removal succeeds.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        return unavailable("无法删除 " + file.string(), errno);
    }
    return {};
}

fs::path SyncFolder::device_folder(const std::string& device) const {
    return m_root / devices_folder_name / device;
}

}  // namespace quillnest
