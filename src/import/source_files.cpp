/*
 * Turns a path into a sorted list of files with their sizes and times, and then serves reads by
 * name from that list. `open` decides between a folder, a ZIP archive and one plain file, and
 * fills a `Source` on the heap that the other member functions share. Reads go through `find`
 * first, so a name not on the list is refused before any file or archive member is touched. The
 * list is made once, in `open`, so its sizes describe the files as they were then. Failures come
 * back as text to show to the person.
 */
#include "import/source_files.hpp"

#include "archive/zip_reader.hpp"
#include "base/mapped_file.hpp"
#include "base/private_files.hpp"
#include "base/result.hpp"
#include "import/import_limits.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <variant>

namespace quillnest {

namespace fs = std::filesystem;

namespace {
using std::chrono::sys_seconds;

std::string system_words(int error_number) {
    return std::generic_category().message(error_number);
}

// Whole units of 1024 * 1024 bytes, rounded down: 1,572,864 bytes gives "1 MB".
std::string megabytes(std::uint64_t bytes) {
    return std::to_string(bytes / (std::uint64_t{1024} * 1024)) + " MB";
}

sys_seconds modified_of(const struct stat& status) {
    return sys_seconds{std::chrono::seconds{status.st_mtim.tv_sec}};
}

// A name as a journal may use it: relative, without "." or ".." parts, a backslash or a NUL.
bool is_safe_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' ||
        name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
        // The length 2 is given by hand because a view made from the bare literal would end at the
        // NUL and look for the backslash alone.
        return false;
    }
    std::size_t start = 0;
    // `<=` lets the last part be checked too. For "a/b" the parts are [0,1) and [2,3), then
    // `start` becomes 4 and the loop ends. A doubled slash, as in "a//b", shows up as an empty
    // part and is refused.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Words a failure to map the chosen file. The size case quotes the archive limit, so this suits
// only a file opened with `import_max_archive_bytes`, as `open` does.
std::string file_failure_reason(const fs::path& path, const FileFailure& failure) {
    switch (failure.step) {
        case FileFailure::Step::Kind:
            return path.string() + " 不是普通文件";
        case FileFailure::Step::Size:
            return path.string() + " 大于 " + megabytes(import_max_archive_bytes);
        default:
            return "无法读取 " + path.string() + ": " + system_words(failure.error_number);
    }
}

}  // namespace

// Not in an unnamed namespace: `SourceFiles::Source` holds them.
namespace source_files_detail {

// For a single file the root is the folder that holds it, so `read` joins root and name the same
// way in both cases.
struct FolderSource {
    fs::path root;
};

// `reader` looks into the bytes of `mapped` and `by_file` points at entries of `reader`, so the
// three must live and move together. Members are destroyed in reverse order, which lets the
// mapping go last.
struct ArchiveSource {
    MappedFile mapped;
    ZipReader reader;
    std::vector<const ZipEntry*> by_file;
};

}  // namespace source_files_detail

namespace {

using source_files_detail::ArchiveSource;
using source_files_detail::FolderSource;

// Collects regular files below `root` in whatever order the system lists them; `open` sorts them
// later. An error in the walk fails the whole import, while a single entry that can't be examined
// is skipped.
Decoded<std::vector<SourceFiles::File>> walk_folder(const fs::path& root) {
    std::vector<SourceFiles::File> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Entries directly in `root` have depth 0. A folder met at the limit is not entered, so
        // deeper files are left out without an error. This has to come before the `continue`
        // below, since the next increment is what would descend.
        if (walk.depth() >= import_max_folder_depth) {
            walk.disable_recursion_pending();
        }
        std::error_code kind_error;
        // `is_regular_file` follows a link to its target, so the second test is needed to leave
        // out links to files.
        if (!walk->is_regular_file(kind_error) || walk->is_symlink(kind_error)) {
            continue;
        }
        // Tested before adding: exactly `import_max_files` files are accepted, and one more
        // regular file fails the walk instead of cutting the list short.
        if (files.size() >= import_max_files) {
            return std::unexpected(root.string() + " 中的文件超过 " +
                                   std::to_string(import_max_files) + " 个");
        }
        std::string name = walk->path().lexically_relative(root).generic_string();
        struct stat status{};
        if (!is_safe_name(name) || ::lstat(walk->path().c_str(), &status) != 0) {
            continue;
        }
        files.push_back({.name = std::move(name),
                         .size = static_cast<std::uint64_t>(status.st_size),
                         .modified = modified_of(status)});
    }
    // A failed increment ends the loop just as the end of the folder does; this check tells them
    // apart, so that a partial list is never returned as a whole one.
    if (error) {
        return std::unexpected("无法读取文件夹 " + root.string() + ": " + error.message());
    }
    return files;
}

}  // namespace

struct SourceFiles::Source {
    std::string label;
    std::vector<File> files;
    bool single_file = false;
    // The folder alternative comes first, so a new `Source` starts with an empty `FolderSource`
    // until `open` sets the real place.
    std::variant<FolderSource, ArchiveSource> place;
};

SourceFiles::SourceFiles(std::unique_ptr<Source> source) : m_source(std::move(source)) {}
// The moves and the destructor are defined here because `unique_ptr` needs the complete `Source`,
// which the header only declares. A moved-from object has no source, so it may only be assigned to
// or destroyed.
SourceFiles::SourceFiles(SourceFiles&&) noexcept = default;
SourceFiles& SourceFiles::operator=(SourceFiles&&) noexcept = default;
SourceFiles::~SourceFiles() = default;

Decoded<SourceFiles> SourceFiles::open(const fs::path& path) {
    if (path.empty()) {
        return std::unexpected(std::string("没有选择要导入的文件或文件夹"));
    }
    struct stat status{};
    // `stat` follows links, so a chosen link to a folder is treated as that folder.
    if (::stat(path.c_str(), &status) != 0) {
        return std::unexpected("无法读取 " + path.string() + ": " + system_words(errno));
    }
    auto source = std::make_unique<Source>();
    source->label = path.string();
    if (S_ISDIR(status.st_mode)) {
        source->files = TRY(walk_folder(path));
        source->place = FolderSource{.root = path};
    } else {
        auto mapped = MappedFile::open(path, import_max_archive_bytes);
        if (!mapped) {
            return std::unexpected(file_failure_reason(path, mapped.error()));
        }
        const std::string_view bytes = mapped->bytes();
        // The content decides, not the file's extension. The second signature is the one an
        // archive without entries starts with.
        if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
            // The reader's view points into the mapping, which moves with it unchanged.
            auto reader = ZipReader::open(bytes);
            if (!reader) {
                return std::unexpected(path.string() + ": " + reader.error());
            }
            ArchiveSource archive{
                .mapped = std::move(*mapped), .reader = std::move(*reader), .by_file = {}};
            for (const ZipEntry& entry : archive.reader.entries()) {
                // When several entries share a name, only the one the reader's own `find` returns
                // is kept, so names in the list stay unique and a lookup can't be ambiguous.
                if (!is_safe_name(entry.name) || archive.reader.find(entry.name) != &entry) {
                    continue;
                }
                if (source->files.size() >= import_max_files) {
                    return std::unexpected(path.string() + " 中的文件超过 " +
                                           std::to_string(import_max_files) + " 个");
                }
                source->files.push_back({.name = entry.name,
                                         .size = entry.uncompressed_size,
                                         .modified = archive.mapped.modified()});
            }
            source->place.emplace<ArchiveSource>(std::move(archive));
        } else {
            // The mapping served only to check the file and its first bytes; it ends with this
            // branch, and `read` opens the file again by name. For "a.txt" without a folder the
            // root is empty, and joining it with the name gives "a.txt" again.
            source->single_file = true;
            source->files.push_back({.name = path.filename().string(),
                                     .size = static_cast<std::uint64_t>(status.st_size),
                                     .modified = modified_of(status)});
            source->place = FolderSource{.root = path.parent_path()};
        }
    }
    // `find` does a binary search and relies on this order.
    std::ranges::sort(source->files, {}, &File::name);
    // Filled only after the sort and after the archive has reached its final place, so that
    // `by_file[i]` is the entry of `files[i]`. Reordering or changing `files` later would break
    // that pairing.
    if (auto* archive = std::get_if<ArchiveSource>(&source->place)) {
        for (const File& file : source->files) {
            archive->by_file.push_back(archive->reader.find(file.name));
        }
    }
    return SourceFiles(std::move(source));
}

const std::vector<SourceFiles::File>& SourceFiles::files() const {
    return m_source->files;
}

// The pointer goes into the shared list and stays valid when the `SourceFiles` is moved, because
// the `Source` itself stays where it is.
const SourceFiles::File* SourceFiles::find(std::string_view name) const {
    const auto& files = m_source->files;
    const auto place = std::ranges::lower_bound(files, name, {}, &File::name);
    // `lower_bound` gives the first name not less than `name`, which may be a different one:
    // looking for "b" among "a" and "c" lands on "c".
    return place != files.end() && place->name == name ? &*place : nullptr;
}

bool SourceFiles::is_archive() const {
    return std::holds_alternative<ArchiveSource>(m_source->place);
}

bool SourceFiles::is_single_file() const {
    return m_source->single_file;
}

const std::string& SourceFiles::label() const {
    return m_source->label;
}

Decoded<std::string> SourceFiles::read(std::string_view name, std::size_t max_bytes) const {
    const File* file = find(name);
    if (file == nullptr) {
        return std::unexpected(std::string(name) + " 不在其中");
    }
    // Compares the size noted by `open`. The limit is passed on again below, because a file in a
    // folder may have grown since.
    if (file->size > max_bytes) {
        return std::unexpected(std::string(name) + " 大于 " + megabytes(max_bytes));
    }
    if (const auto* archive = std::get_if<ArchiveSource>(&m_source->place)) {
        // `file` points into `files`, so its distance from the start is also its index in
        // `by_file`.
        const auto index = static_cast<std::size_t>(file - m_source->files.data());
        auto bytes = archive->reader.read(*archive->by_file[index], max_bytes);
        if (!bytes) {
            return std::unexpected(std::string(name) + ": " + bytes.error());
        }
        return std::move(*bytes);
    }
    const auto& folder = std::get<FolderSource>(m_source->place);
    auto bytes = read_outside(folder.root / fs::path(std::string(name)), max_bytes);
    if (!bytes) {
        return std::unexpected(std::string(name) + ": " + bytes.error());
    }
    return bytes;
}

Decoded<std::string> SourceFiles::read_head(std::string_view name, std::size_t count) const {
    if (is_archive()) {
        // A member is unpacked whole and then cut, so one larger than `import_max_text_bytes`
        // gives an error here, however small `count` is.
        auto whole = read(name, import_max_text_bytes);
        if (whole && whole->size() > count) {
            whole->resize(count);
        }
        return whole;
    }
    if (find(name) == nullptr) {
        return std::unexpected(std::string(name) + " 不在其中");
    }
    const auto& folder = std::get<FolderSource>(m_source->place);
    auto head = read_file_head(folder.root / fs::path(std::string(name)), count);
    if (!head) {
        return std::unexpected(std::string(name) +
                               ": 无法读取: " + system_words(head.error().error_number));
    }
    return std::move(*head);
}

// Needs no open journal and checks no list. The reasons leave out the path, so the caller puts a
// name before them, as `read` does.
Decoded<std::string> SourceFiles::read_outside(const fs::path& path, std::size_t max_bytes) {
    auto bytes = read_foreign_file(path, max_bytes);
    if (bytes) {
        return std::move(*bytes);
    }
    switch (bytes.error().step) {
        case FileFailure::Step::Kind:
            return std::unexpected(std::string("不是普通文件"));
        case FileFailure::Step::Size:
            return std::unexpected("大于 " + megabytes(max_bytes));
        default:
            return std::unexpected("无法读取: " + system_words(bytes.error().error_number));
    }
}

// The result is a view into `name` and must not outlive it; the same holds for `base_name_of`.
std::string_view folder_of(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash);
}

std::string_view base_name_of(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::optional<std::string> resolve_relative(std::string_view folder, std::string_view link) {
    // A colon anywhere refuses the link, which covers URLs and drive letters but also a plain file
    // name that has one.
    if (link.empty() || link.front() == '/' || link.find(':') != std::string_view::npos ||
        link.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    // Adds a path's parts to the shared stack and fails when ".." finds it empty. From "2024/03",
    // "../media/a.jpg" drops "03" and gives "2024/media/a.jpg", while "../../../a.jpg" fails at
    // the third "..".
    auto add = [&](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                if (parts.empty()) {
                    return false;
                }
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    // The folder must go first, so that the link's ".." parts have something to remove. An empty
    // stack means the link names the top itself, not a file.
    if (!add(folder) || !add(link) || parts.empty()) {
        return std::nullopt;
    }
    std::string resolved;
    for (const std::string_view part : parts) {
        if (!resolved.empty()) {
            resolved.push_back('/');
        }
        resolved.append(part);
    }
    return resolved;
}

}  // namespace quillnest
