#pragma once

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillnest::bench {

// One stored row, in the column order every entry query selects.
struct Row {
    std::string id, title, content, mood, weather, tags, date, created_at, updated_at;
};

// The word planted in exactly one row in a hundred, and in no other.
inline constexpr const char* rare_keyword = "萤火虫";

// `count` diary rows spread evenly over the ten years before 2026-12-16, newest first, with
// Chinese prose, emoji moods and weather, and tags. The same count gives the same rows.
std::vector<Row> make_rows(std::size_t count);

// An identifier of the shape the program gives an entry, a version 4 UUID, drawn from `random`.
std::string seeded_uuid(std::mt19937_64& random);

// Writes the rows into the diary table of an existing database file in one transaction.
void insert_rows(const std::filesystem::path& database, const std::vector<Row>& rows);

}  // namespace quillnest::bench
