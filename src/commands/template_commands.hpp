#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/entry_template.hpp"

#include <string>
#include <vector>

namespace quillnest {

// Every template, in the order they were made.
Result<std::vector<EntryTemplate>> get_templates(AppState& state);

// Adds a template, or rewrites the one the request names; answers it as stored. One saved as
// the default takes the place of the one before.
Result<EntryTemplate> save_template(AppState& state, const TemplateRequest& request);

// Succeeds whether or not the template existed.
Result<void> delete_template(AppState& state, const std::string& id);

}  // namespace quillnest
