#pragma once

#include <string>
#include <string_view>

namespace quillnest::testing {

// Images made for the tests with libvips, so that the tests carry no sample files.

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Starts libvips in the test process, once.
void start_image_library();

// An image `width` by `height` whose quadrants are red, green, blue and white (top left, top
// right, bottom left, bottom right), saved in `format` ("jpeg", "png", "webp", "gif", "heif");
// `alpha` adds a half see-through channel.
std::string quadrants(int width, int height, std::string_view format, bool alpha = false);

// A JPEG that shows `quadrants(width, height)` upright once its EXIF orientation tag
// `orientation` (1 to 8) is applied, and whose EXIF block also names a camera, a time and a place.
std::string oriented_jpeg(int width, int height, int orientation);

// Marks that the EXIF block of `oriented_jpeg` holds, to look for in what is stored.
inline constexpr std::string_view camera_mark = "SecretCamera";
inline constexpr std::string_view time_mark = "2019:05:06 07:08:09";

// A PNG of one pixel whose header claims 30,000 by 30,000.
std::string png_bomb();

// The colour at a point of an image, and its size.
Rgb pixel_at(const std::string& image, int x, int y);
struct Size {
    int width = 0;
    int height = 0;
};
Size size_of(const std::string& image);
// Whether the image carries any metadata block: EXIF, XMP, IPTC or an ICC profile.
bool has_metadata(const std::string& image);

// The image as `add_photo {"data"}` takes it: Base64 with padding.
std::string image_data(std::string_view image);

// Whether a colour is near another, as a lossy format keeps it.
bool near(Rgb colour, Rgb expected);

}  // namespace quillnest::testing
