#pragma once

#include "archive/zip_reader.hpp"
#include "media/image_kind.hpp"
#include "models/json_decode.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// A diary exported with its photos: a ZIP archive of the export document, as `export_data`
// writes it, under `diary_export.json`, and each photo's display copy under
// `media/<id>.jpg` or `media/<id>.webp`, so that the archive opens anywhere and shows its
// photos. What reads an archive trusts none of it: names are matched, never used as paths.
inline constexpr std::string_view archive_document_name = "diary_export.json";

struct ArchivePhoto {
    std::string id;
    ImageKind kind = ImageKind::Jpeg;
    std::string bytes;
};

// Where a photo's display copy lies in an archive: `media/<id>.jpg` or `media/<id>.webp`.
std::string archive_photo_name(std::string_view id, ImageKind kind);

// The archive's bytes; the reason when it would be too large for the format.
Decoded<std::string> build_archive(std::string_view document,
                                   const std::vector<ArchivePhoto>& photos,
                                   std::chrono::system_clock::time_point made);

// Whether the bytes begin as a ZIP archive does, rather than as an export document.
bool looks_like_archive(std::string_view head);

// What an archive holds for an import: the document's text and the photos under well-formed
// names, each listed once with its bytes left in the archive until asked for, so that an import
// holds one photo at a time however many the archive packs. It reads from the bytes it was
// opened on, which must outlive it.
class OpenedArchive {
  public:
    std::string document;
    // Ids and kinds; the bytes are empty.
    std::vector<ArchivePhoto> photos;

    // The bytes of `photos[index]` as they were packed (not yet checked to be an image), at most
    // as many as a photo may have.
    [[nodiscard]] Decoded<std::string> read_photo(std::size_t index) const;

  private:
    friend Decoded<OpenedArchive> open_archive(std::string_view bytes);
    explicit OpenedArchive(ZipReader reader) : m_reader(std::move(reader)) {}

    ZipReader m_reader;
    std::vector<const ZipEntry*> m_photo_entries;
};
// The reason, in the words the person sees, when the bytes are not such an archive.
Decoded<OpenedArchive> open_archive(std::string_view bytes);

}  // namespace quillnest
