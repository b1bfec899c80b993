/*
 * Writes activity records as JSON text straight into the caller's string, piece by piece. Texts
 * from the records go through `append_json_string`, while member names and numbers are appended as
 * they are.
 */
#include "models/activity.hpp"

#include "models/json_text.hpp"

namespace quillnest {

namespace {

// Starts with a comma, so it cannot write an object's first member, and the name must need no
// escaping.
void append_member(std::string& out, std::string_view name, std::int64_t value) {
    out.append(",\"").append(name).append("\":").append(std::to_string(value));
}

}  // namespace

void append_json(std::string& out, const DayActivity& day) {
    out.append("{\"date\":");
    append_json_string(out, day.date);
    append_member(out, "entries", day.entries);
    append_member(out, "characters", day.characters);
    out.append(",\"moods\":[");
    for (const MoodStat& mood : day.moods) {
        // Comparing addresses finds the first element, so commas stand between moods alone; no
        // moods gives [].
        if (&mood != day.moods.data()) {
            out += ',';
        }
        out.append("{\"mood\":");
        append_json_string(out, mood.mood);
        append_member(out, "count", mood.count);
        out += '}';
    }
    out.append("]}");
}

void append_json(std::string& out, const TagStat& stat) {
    out.append("{\"tag\":");
    append_json_string(out, stat.tag);
    append_member(out, "count", stat.count);
    out += '}';
}

}  // namespace quillnest
