#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Whether `text` is exactly a photo's id: a version-4 UUID in lower-case hyphenated form, as
// the program makes them. Anything else never names a photo, in a reference or an address.
bool is_photo_id(std::string_view text);

// Which stored copy of a photo.
enum class PhotoVariant { Display, Thumbnail };

// The name a stored copy has in the folder of photos: the id, and ".thumb" for the thumbnail.
std::string stored_photo_name(std::string_view id, PhotoVariant variant);
struct StoredPhotoName {
    std::string id;
    PhotoVariant variant = PhotoVariant::Display;
};
// What a name in the folder of photos stands for, or nothing for any other name.
std::optional<StoredPhotoName> parse_stored_photo_name(std::string_view name);
// Whether a file name in the folder of photos names a stored copy.
bool is_photo_file_name(std::string_view name);

// The ids of the photos a text refers to (`media:<id>`), each once, in order of first mention.
std::vector<std::string> photo_references(std::string_view text);

}  // namespace quillnest
