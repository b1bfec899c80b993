#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/exported_markdown.hpp"

#include <string>

namespace quillnest {

// Writes every entry as a Markdown file, and the display copy of every photo an entry refers to,
// into a ZIP archive at `path`, replacing what is there only once the archive is whole.
Result<ExportedMarkdown> export_markdown(AppState& state, const std::string& path);

}  // namespace quillnest
