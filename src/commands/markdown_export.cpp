/*
 * Gathers entries and photos in a callback that export_to_file is given, so the reading works with
 * the key passed to it, and builds the whole archive in memory before any of it is handed on. A
 * failure in any step of the gathering comes back as the export's error.
 */
#include "commands/markdown_export.hpp"

#include "commands/export_file.hpp"
#include "import/markdown_export.hpp"

#include <utility>
#include <vector>

namespace quillnest {

Result<ExportedMarkdown> export_markdown(AppState& state, const std::string& path) {
    const auto contents = [&](const HeldKey& key) -> Result<ExportContents> {
        std::vector<DiaryEntry> entries;
        // Each view is copied into an owned entry, because the archive is built from the full list
        // after the visit has ended.
        TRY(state.db.get_entries(
            key, [&](const DiaryEntryView& entry) { entries.push_back(owned_entry(entry)); }));
        const std::vector<ArchivePhoto> photos = TRY(photos_to_export(state, key));
        auto archive = markdown_archive(entries, photos, state.clock->now());
        if (!archive) {
            return AppError::export_failed(archive.error());
        }
        return ExportContents{.bytes = std::move(*archive),
                              .entries = static_cast<std::int64_t>(entries.size()),
                              .photos = static_cast<std::int64_t>(photos.size())};
    };
    const ExportedFile written = TRY(export_to_file(state, path, contents));
    return ExportedMarkdown{
        .entries = written.entries, .photos = written.photos, .bytes = written.bytes};
}

}  // namespace quillnest
