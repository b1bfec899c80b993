#pragma once

#include <cstddef>
#include <cstdint>

namespace quillnest {

// What one import reads at most, so that no journal, however made, takes the machine: a photo is
// read whole, one at a time, and goes to the decoder under the limits of any added photo.
// The largest file read as text (a journal's JSON or CSV, one month's YAML, one Markdown note).
inline constexpr std::size_t import_max_text_bytes = std::size_t{512} * 1024 * 1024;
// All the text files of one journal together, as read (a ZIP's as unpacked).
inline constexpr std::uint64_t import_max_total_text_bytes = std::uint64_t{2} * 1024 * 1024 * 1024;
// The largest archive opened, the most it lists, and the most a folder lists.
inline constexpr std::uint64_t import_max_archive_bytes = std::uint64_t{4} * 1024 * 1024 * 1024;
inline constexpr std::size_t import_max_files = 500'000;
// The deepest a folder is walked and a JSON or YAML document nested.
inline constexpr int import_max_folder_depth = 32;
inline constexpr int import_max_nesting = 256;
// The entries of one import, so that a file of tiny entries cannot take memory many times its size.
inline constexpr std::size_t import_max_entries = 1'000'000;
// The years an imported entry may be dated in and its instants fall in: the diary keeps instants
// to the nanosecond, which reaches from 1678 to 2262.
inline constexpr int import_first_year = 1700;
inline constexpr int import_last_year = 2200;
// The photos of one import: how many, and all their files together.
inline constexpr std::size_t import_max_photos = 100'000;
inline constexpr std::uint64_t import_max_total_photo_bytes =
    std::uint64_t{32} * 1024 * 1024 * 1024;

}  // namespace quillnest
