/*
 * Packs an export document and its photos into a ZIP and opens such a ZIP again for an import.
 * Building writes the document first and then one entry per photo. Opening reads the document at
 * once but only lists the photos, and read_photo later unpacks one by its index. Both directions
 * share one table of suffixes, so the names written are the names recognised.
 */
#include "archive/diary_archive.hpp"

#include "archive/zip_reader.hpp"
#include "archive/zip_writer.hpp"
#include "base/result.hpp"
#include "media/photo_id.hpp"
#include "media/photo_limits.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quillnest {

namespace {

constexpr std::string_view archive_media_prefix = "media/";
constexpr std::string_view zip_magic = "PK\x03\x04";
// Far above the export of any diary a person writes; the import reads its document whole.
constexpr std::size_t largest_document = std::size_t{1} << 30U;

struct Extension {
    std::string_view suffix;
    ImageKind kind;
};
// archive_photo_name looks up a suffix by kind and photo_named a kind by suffix, so a row added
// here serves both.
constexpr std::array extensions{Extension{".jpg", ImageKind::Jpeg},
                                Extension{".webp", ImageKind::Webp}};

// The photo's id and the format its name announces, for `media/<id>.jpg` and `media/<id>.webp`.
std::optional<ArchivePhoto> photo_named(std::string_view name) {
    if (!name.starts_with(archive_media_prefix)) {
        return std::nullopt;
    }
    name.remove_prefix(archive_media_prefix.size());
    for (const Extension& extension : extensions) {
        if (name.ends_with(extension.suffix)) {
            const std::string_view id = name.substr(0, name.size() - extension.suffix.size());
            // Everything between the prefix and the suffix must be a well-formed id; other names
            // are passed over without an error.
            if (is_photo_id(id)) {
                return ArchivePhoto{.id = std::string(id), .kind = extension.kind, .bytes = {}};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string archive_photo_name(std::string_view id, ImageKind kind) {
    const auto* extension = std::ranges::find(extensions, kind, &Extension::kind);
    const std::string_view suffix =
        extension == extensions.end() ? std::string_view() : extension->suffix;
    return std::string(archive_media_prefix) + std::string(id) + std::string(suffix);
}

Decoded<std::string> build_archive(std::string_view document,
                                   const std::vector<ArchivePhoto>& photos,
                                   std::chrono::system_clock::time_point made) {
    ZipWriter writer(made);
    TRY(writer.add(archive_document_name, document, ZipMethod::Deflated));
    // The copies are JPEG or WebP already: packing them again would only cost time.
    for (const ArchivePhoto& photo : photos) {
        TRY(writer.add(archive_photo_name(photo.id, photo.kind), photo.bytes, ZipMethod::Stored));
    }
    return writer.finish();
}

bool looks_like_archive(std::string_view head) {
    // Fewer than four bytes never match, so a very short or empty input is not taken for an
    // archive.
    return head.starts_with(zip_magic);
}

Decoded<OpenedArchive> open_archive(std::string_view bytes) {
    OpenedArchive opened(TRY(ZipReader::open(bytes)));
    const ZipEntry* document = opened.m_reader.find(archive_document_name);
    // The document is required, while an archive without photos opens normally with an empty list.
    if (document == nullptr) {
        return std::unexpected("压缩包中没有 " + std::string(archive_document_name));
    }
    // The limit is handed to the reader because the unpacked size may be far larger than the
    // archive itself.
    opened.document = TRY(opened.m_reader.read(*document, largest_document));
    for (const ZipEntry& entry : opened.m_reader.entries()) {
        auto photo = photo_named(entry.name);
        // The id alone decides what is a duplicate: if both `media/<id>.jpg` and `media/<id>.webp`
        // are present, the entry listed first is kept and the other skipped.
        if (!photo ||
            std::ranges::find(opened.photos, photo->id, &ArchivePhoto::id) != opened.photos.end()) {
            continue;
        }
        opened.photos.push_back(std::move(*photo));
        // Both vectors grow together, so an index into `photos` finds the matching entry in
        // read_photo. Reordering or filtering one of them alone would return another photo's
        // bytes.
        opened.m_photo_entries.push_back(&entry);
    }
    return opened;
}

Decoded<std::string> OpenedArchive::read_photo(std::size_t index) const {
    // at() throws std::out_of_range for an index past the list instead of reading beyond it.
    const ZipEntry& entry = *m_photo_entries.at(index);
    auto read = m_reader.read(entry, photo_max_input_bytes);
    if (!read) {
        // The entry's name is put in front of the reason, so a failure among many photos can be
        // traced to its file.
        return std::unexpected(entry.name + ": " + read.error());
    }
    return std::move(*read);
}

}  // namespace quillnest
