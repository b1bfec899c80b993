#pragma once

#include "base/decoded.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The files of a journal, whichever way it came: a folder (walked without following links to
// other folders), a ZIP archive (read from memory, every name checked), or one file. Names are
// relative, joined by "/", and never hold "..", an absolute start or a NUL; the files are only
// ever looked up by these names, so nothing in a journal can point a read elsewhere.
class SourceFiles {
  public:
    struct File {
        std::string name;
        std::uint64_t size = 0;
        // When the file was last changed, to the second; the archive's stamp for a ZIP member.
        std::chrono::sys_seconds modified{};
    };

    // The reason names the path.
    static Decoded<SourceFiles> open(const std::filesystem::path& path);

    SourceFiles(SourceFiles&&) noexcept;
    SourceFiles& operator=(SourceFiles&&) noexcept;
    SourceFiles(const SourceFiles&) = delete;
    SourceFiles& operator=(const SourceFiles&) = delete;
    ~SourceFiles();

    // In name order.
    [[nodiscard]] const std::vector<File>& files() const;
    [[nodiscard]] const File* find(std::string_view name) const;
    // Whether the journal is a ZIP archive, or was one file.
    [[nodiscard]] bool is_archive() const;
    [[nodiscard]] bool is_single_file() const;
    // The path as the person chose it, for reasons.
    [[nodiscard]] const std::string& label() const;

    // The file's bytes; refused when it is larger than `max_bytes`, before they are read. The
    // total a journal's text reads may add up to is kept by the caller.
    [[nodiscard]] Decoded<std::string> read(std::string_view name, std::size_t max_bytes) const;

    // At most the first `count` bytes of the file, for telling what it is without reading it all;
    // an archive's member is unpacked up to the largest text file an import reads.
    [[nodiscard]] Decoded<std::string> read_head(std::string_view name, std::size_t count) const;

    // A file the journal links to outside itself (an absolute path on this computer), read as
    // any other: a regular file of at most `max_bytes`, without following a link.
    static Decoded<std::string> read_outside(const std::filesystem::path& path,
                                             std::size_t max_bytes);

  private:
    struct Source;
    explicit SourceFiles(std::unique_ptr<Source> source);
    std::unique_ptr<Source> m_source;
};

// A name's directory part ("2024/03" of "2024/03/a.md"), empty at the top.
std::string_view folder_of(std::string_view name);
// The last part of a name.
std::string_view base_name_of(std::string_view name);
// `link` taken relative to the folder `folder` ("../media/a.jpg" from "2024/03"), with "." and
// ".." resolved; nothing when it leaves the top or is absolute, a URL, or empty.
std::optional<std::string> resolve_relative(std::string_view folder, std::string_view link);

}  // namespace quillnest
