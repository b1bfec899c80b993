/*
 * Builds pictures with known pixels, encodes them through libvips, and decodes images again so
 * that tests can check colour, size and metadata. The generators draw four coloured quarters, turn
 * them if asked, and encode them last; EXIF data and the false PNG header are then written
 * straight into the encoded bytes. Every libvips image is held by an owning pointer, and library
 * failures become exceptions. The library must be started before any other call to it, which the
 * public generators and the common loader see to themselves.
 */
#include "test_images.hpp"

#include "crypto/base64.hpp"

#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

namespace quillnest::testing {

namespace {

// libvips images are reference-counted GObjects, so giving up ownership means dropping one
// reference, not freeing memory directly.
struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

Image checked(VipsImage* image, int status) {
    if (status != 0 || image == nullptr) {
        // Copied before the clear, since libvips returns its shared buffer; clearing keeps this
        // text out of the next failure's message.
        const std::string message = vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error("libvips: " + message);
    }
    return Image(image);
}

// The upright test picture, pixel by pixel.
Image upright(int width, int height, bool alpha) {
    const int bands = alpha ? 4 : 3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * bands));
    constexpr std::array<Rgb, 4> colours{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each doubled coordinate divided by its side gives 0 or 1, which together pick the
            // quarter. At 120 by 80, the point (60, 39) gives row 0 and column 1, so index 1,
            // green; (59, 40) gives row 1 and column 0, so index 2, blue.
            const Rgb& colour =
                colours.at(static_cast<std::size_t>(((y * 2 / height) * 2) + (x * 2 / width)));
            unsigned char* at = &pixels[static_cast<std::size_t>(((y * width) + x) * bands)];
            at[0] = static_cast<unsigned char>(colour.r);
            at[1] = static_cast<unsigned char>(colour.g);
            at[2] = static_cast<unsigned char>(colour.b);
            if (alpha) {
                at[3] = 128;
            }
        }
    }
    // The copying form is needed because the pixel vector is destroyed on return, while the image
    // lives on.
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height,
                                                       bands, VIPS_FORMAT_UCHAR);
    return checked(image, image == nullptr ? -1 : 0);
}

std::string save(VipsImage* image, std::string_view format) {
    void* bytes = nullptr;
    std::size_t size = 0;
    // libvips chooses the encoder from the suffix, so "jpeg" becomes ".jpeg".
    const std::string suffix = "." + std::string(format);
    if (vips_image_write_to_buffer(image, suffix.c_str(), &bytes, &size, nullptr) != 0) {
        const std::string message = vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error("libvips: " + message);
    }
    // Copied into a string first, because the buffer belongs to GLib's allocator and is released
    // on the next line.
    std::string saved(static_cast<const char*>(bytes), size);
    g_free(bytes);
    return saved;
}

// Runs one libvips operation that makes an image.
template <typename Operation>
Image made(Operation operation) {
    VipsImage* out = nullptr;
    // Run as its own statement so that the output pointer is set before it is read; within one
    // argument list the order would not be fixed.
    const int status = operation(&out);
    return checked(out, status);
}

Image flipped(VipsImage* image, VipsDirection direction) {
    return made([&](VipsImage** out) { return vips_flip(image, out, direction, nullptr); });
}

Image turned(VipsImage* image, VipsAngle angle) {
    return made([&](VipsImage** out) { return vips_rot(image, out, angle, nullptr); });
}

// What must be stored for the picture to show upright under each orientation tag: the inverse
// of the turn or mirror the tag asks for.
Image stored_for(VipsImage* picture, int orientation) {
    // Tags 2, 3, 4, 5 and 7 undo themselves, but 6 and 8 are opposites: a viewer turns a tag 6
    // image 90 degrees clockwise, so it is stored turned by 270. For 5 to 8 the stored width and
    // height are swapped.
    switch (orientation) {
        case 1:
            return made([&](VipsImage** out) { return vips_copy(picture, out, nullptr); });
        case 2:
            return flipped(picture, VIPS_DIRECTION_HORIZONTAL);
        case 3:
            return turned(picture, VIPS_ANGLE_D180);
        case 4:
            return flipped(picture, VIPS_DIRECTION_VERTICAL);
        case 5:
            // Turning (x, y) by 90 degrees and then mirroring gives (y, x), a swap of the axes.
            // The temporary lives until the outer call has returned, and the new image holds its
            // own reference to its input.
            return flipped(turned(picture, VIPS_ANGLE_D90).get(), VIPS_DIRECTION_HORIZONTAL);
        case 6:
            return turned(picture, VIPS_ANGLE_D270);
        case 7:
            return flipped(turned(picture, VIPS_ANGLE_D270).get(), VIPS_DIRECTION_HORIZONTAL);
        case 8:
            return turned(picture, VIPS_ANGLE_D90);
        default:
            throw std::invalid_argument("orientation");
    }
}

// A little-endian TIFF structure, as an EXIF block holds one.
class Tiff {
  public:
    // Low byte first: 0x010F is written as 0F 01.
    void u16(std::uint16_t value) {
        m_bytes += static_cast<char>(value & 0xFFU);
        m_bytes += static_cast<char>(value >> 8U);
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xFFFFU));
        u16(static_cast<std::uint16_t>(value >> 16U));
    }
    void raw(std::string_view bytes) { m_bytes += bytes; }
    [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    [[nodiscard]] const std::string& bytes() const { return m_bytes; }

  private:
    std::string m_bytes;
};

// An EXIF block: orientation, camera and time in the first directory, a latitude in the GPS one.
std::string exif_block(int orientation) {
    constexpr std::uint16_t ascii = 2;
    constexpr std::uint16_t short_type = 3;
    constexpr std::uint16_t long_type = 4;
    constexpr std::uint16_t rational = 5;
    // TIFF text counts its closing zero byte, so the 12 letters take 13 bytes and the 19 of the
    // time take 20.
    const std::string make = std::string(camera_mark) + '\0';
    const std::string time = std::string(time_mark) + '\0';
    // Header 8, directory 0: count 2 + 4 entries * 12 + next 4 = 54; then the values.
    const std::uint32_t first_directory = 8;
    // Offsets count from the "II" header, not from the "Exif" prefix added at the end. Here the
    // values start at 8 + 2 + 48 + 4 = 62, the time at 75, the GPS directory at 95 and its
    // latitude at 125; the writes below must keep exactly this order.
    const std::uint32_t values = first_directory + 2 + (4 * 12) + 4;
    const std::uint32_t make_at = values;
    const std::uint32_t time_at = make_at + static_cast<std::uint32_t>(make.size());
    const std::uint32_t gps_at = time_at + static_cast<std::uint32_t>(time.size());
    const std::uint32_t latitude_at = gps_at + 2 + (2 * 12) + 4;

    Tiff tiff;
    tiff.raw("II");
    tiff.u16(42);
    tiff.u32(first_directory);
    tiff.u16(4);
    // Each entry is 12 bytes: tag, type, count, then a value or the offset of one. Entries are
    // written in rising tag order, as TIFF requires.
    tiff.u16(0x010F), tiff.u16(ascii), tiff.u32(make.size()), tiff.u32(make_at);
    // A short fits inside the 4-byte value field, so the orientation is stored in place and a zero
    // fills the other half.
    tiff.u16(0x0112), tiff.u16(short_type), tiff.u32(1), tiff.u16(orientation), tiff.u16(0);
    tiff.u16(0x0132), tiff.u16(ascii), tiff.u32(time.size()), tiff.u32(time_at);
    tiff.u16(0x8825), tiff.u16(long_type), tiff.u32(1), tiff.u32(gps_at);
    tiff.u32(0);
    tiff.raw(make);
    tiff.raw(time);
    tiff.u16(2);
    // The explicit length keeps the zero bytes, which would otherwise end the string after "N" and
    // shift everything behind it.
    tiff.u16(0x0001), tiff.u16(ascii), tiff.u32(2), tiff.raw(std::string("N\0\0\0", 4));
    tiff.u16(0x0002), tiff.u16(rational), tiff.u32(3), tiff.u32(latitude_at);
    tiff.u32(0);
    // Degrees, minutes and seconds, each as a numerator over 1.
    for (const std::uint32_t part : {31U, 14U, 7U}) {
        tiff.u32(part);
        tiff.u32(1);
    }
    return "Exif" + std::string(2, '\0') + tiff.bytes();
}

// The JPEG with an APP1 segment holding `exif` right after its start marker.
std::string with_exif(const std::string& jpeg, const std::string& exif) {
    // A JPEG segment length counts its own two bytes but not the marker, and is written high byte
    // first, unlike the TIFF data inside. A block of 155 bytes gives 157, or 00 9D.
    const std::size_t length = exif.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8U);
    segment += static_cast<char>(length & 0xFFU);
    segment += exif;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// The CRC that PNG uses, worked out bit by bit without a table.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is mixed in only when the bit shifted out is 1.
            crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// Overwrites four existing bytes, highest first, so 30,000 becomes 00 00 75 30; the string must
// already reach past them.
void put_u32_big(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24U - (8U * i)));
    }
}

// libvips reads from the caller's buffer without copying it, so the string must outlive the
// returned image.
Image load(const std::string& image) {
    start_image_library();
    VipsImage* loaded = vips_image_new_from_buffer(image.data(), image.size(), "", nullptr);
    return checked(loaded, loaded == nullptr ? -1 : 0);
}

}  // namespace

// The HEVC encoder behind libvips' HEIF writer keeps one allocation past its last use; the tests
// make HEIC files with it, the program never does.
extern "C" const char* __lsan_default_suppressions();   // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    // LeakSanitizer looks this function up by its exact C name and ignores leaks whose stack
    // matches the pattern.
    return "leak:libx265\n";
}

void start_image_library() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Aborts because no image test could run without the library; the once flag also makes
        // first use from several threads sound.
        if (VIPS_INIT("quillnest-tests") != 0) {
            std::abort();
        }
    });
}

std::string quadrants(int width, int height, std::string_view format, bool alpha) {
    start_image_library();
    return save(upright(width, height, alpha).get(), format);
}

std::string oriented_jpeg(int width, int height, int orientation) {
    start_image_library();
    const Image picture = upright(width, height, false);
    const Image stored = stored_for(picture.get(), orientation);
    // The EXIF block goes in after encoding, so the tag describes pixels that are already turned.
    return with_exif(save(stored.get(), "jpeg"), exif_block(orientation));
}

std::string png_bomb() {
    std::string png = quadrants(1, 1, "png");
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    constexpr std::size_t width_at = 16;
    constexpr std::size_t crc_at = 29;
    put_u32_big(png, width_at, 30'000);
    put_u32_big(png, width_at + 4, 30'000);
    // Computed once both sizes are in place, over the type and data, 4 + 13 = 17 bytes from offset
    // 12. With a matching CRC, a decoder meets the claimed size and not a checksum error.
    put_u32_big(png, crc_at, crc32(std::string_view(png).substr(12, 17)));
    return png;
}

Rgb pixel_at(const std::string& image, int x, int y) {
    const Image loaded = load(image);
    double* values = nullptr;
    int count = 0;
    // Fewer than three bands, as in a grey image, is refused because the colour below reads three
    // values.
    if (vips_getpoint(loaded.get(), &values, &count, x, y, nullptr) != 0 || count < 3) {
        vips_error_clear();
        throw std::runtime_error("getpoint");
    }
    const Rgb colour{static_cast<int>(values[0]), static_cast<int>(values[1]),
                     static_cast<int>(values[2])};
    g_free(values);
    return colour;
}

Size size_of(const std::string& image) {
    const Image loaded = load(image);
    return {vips_image_get_width(loaded.get()), vips_image_get_height(loaded.get())};
}

bool has_metadata(const std::string& image) {
    const Image loaded = load(image);
    for (const char* field : {"exif-data", "xmp-data", "iptc-data", "icc-profile-data"}) {
        // A type of 0 means the field is absent, so the presence of a block is enough, whatever it
        // holds.
        if (vips_image_get_typeof(loaded.get(), field) != 0) {
            return true;
        }
    }
    return false;
}

bool near(Rgb colour, Rgb expected) {
    constexpr int tolerance = 60;
    // Each channel is judged alone and the limit is exclusive: 196 against 255 differs by 59 and
    // passes, 195 does not.
    return std::abs(colour.r - expected.r) < tolerance &&
           std::abs(colour.g - expected.g) < tolerance &&
           std::abs(colour.b - expected.b) < tolerance;
}

std::string image_data(std::string_view image) {
    return base64_encode(
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes as bytes
        std::span(reinterpret_cast<const unsigned char*>(image.data()), image.size()),
        Padding::Required);
}

}  // namespace quillnest::testing
