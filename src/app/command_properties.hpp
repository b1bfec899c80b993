#pragma once

#include <string_view>

namespace quillnest {

// What the front doors know of a command beside its answer; they read it here rather than keep
// lists of names.
struct CommandProperties {
    // It may take seconds on a large diary: it rewrites or copies all of it, reads and writes the
    // sync folder, or decodes photos in a process of their own. The window runs it off its main
    // thread, so that the page goes on drawing.
    bool runs_long = false;
    // It adds, changes or deletes entries (or templates) as the person does; a sync pass follows
    // a few seconds later to carry them to the other devices.
    bool writes_entries = false;
    // A sync pass follows it at once: it unlocks the diary, or chooses a folder to sync through.
    bool sync_follows = false;
    // The daily reminder is asked about soon after: it changes the habits, the reminder's time
    // among them.
    bool reminder_follows = false;
};

// The properties of the command of this name; none for a name that is not a command.
CommandProperties properties_of(std::string_view name);

}  // namespace quillnest
