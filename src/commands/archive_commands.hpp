#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/exported_archive.hpp"
#include "models/import_document.hpp"

#include <string>

namespace quillnest {

// Writes the export document and the display copy of every photo an entry refers to into a
// ZIP archive at `path`, replacing what is there only once the archive is whole.
Result<ExportedArchive> export_archive(AppState& state, const std::string& path);

// Imports the file at `path`: an archive `export_archive` wrote, its photos with its entries, or
// an export document. Every photo is decoded again before anything changes; a file with any
// fault changes nothing.
Result<ImportCounts> import_file(AppState& state, const std::string& path);

}  // namespace quillnest
