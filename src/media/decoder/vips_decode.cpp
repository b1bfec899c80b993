#include "media/decoder/vips_decode.hpp"

#include "base/result.hpp"
#include "media/photo_limits.hpp"

#include <vips/vips.h>

#include <array>
#include <memory>

namespace quillnest {

namespace {

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageUnref>;

struct BufferFree {
    void operator()(void* buffer) const { g_free(buffer); }
};
using BufferPtr = std::unique_ptr<void, BufferFree>;

constexpr std::string_view damaged = "文件已损坏或不完整";
constexpr int quality = 85;

// The loaders a photo may use; every other one, and every loader libvips marks untrusted, stays
// blocked.
constexpr std::array allowed_loaders{"VipsForeignLoadJpeg", "VipsForeignLoadPng",
                                     "VipsForeignLoadWebp", "VipsForeignLoadHeif",
                                     "VipsForeignLoadNsgif"};

// Loader options: a file that is cut short or damaged is refused instead of shown half grey.
constexpr const char* strict_loading = "fail_on=truncated";

// What the header tells before any pixel is decoded: whether the image is within the limits, and
// whether it carries a colour profile to convert from.
std::expected<bool, std::string> check_header(std::string_view input) {
    const ImagePtr header(
        vips_image_new_from_buffer(input.data(), input.size(), strict_loading, nullptr));
    if (!header) {
        vips_error_clear();
        return std::unexpected(std::string(damaged));
    }
    const int width = vips_image_get_width(header.get());
    const int height = vips_image_get_height(header.get());
    if (width > photo_max_side || height > photo_max_side) {
        return std::unexpected("图片边长超过 " + std::to_string(photo_max_side) + " 像素");
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > photo_max_pixels) {
        return std::unexpected(std::string("图片超过 1 亿像素"));
    }
    return vips_image_get_typeof(header.get(), VIPS_META_ICC_NAME) != 0;
}

// The image saved with nothing but its pixels: JPEG, or WebP when it has an alpha channel.
std::expected<EncodedImage, std::string> save(VipsImage* image) {
    void* saved = nullptr;
    std::size_t size = 0;
    const bool with_alpha = vips_image_hasalpha(image) != 0;
    const int failed =
        with_alpha
            ? vips_webpsave_buffer(image, &saved, &size, "Q", quality, "strip", TRUE, nullptr)
            : vips_jpegsave_buffer(image, &saved, &size, "Q", quality, "strip", TRUE, nullptr);
    const BufferPtr owned(saved);
    if (failed != 0) {
        vips_error_clear();
        return std::unexpected(std::string(damaged));
    }
    return EncodedImage{.kind = with_alpha ? ImageKind::Webp : ImageKind::Jpeg,
                        .width = vips_image_get_width(image),
                        .height = vips_image_get_height(image),
                        .bytes = std::string(static_cast<const char*>(saved), size)};
}

// Whether the image has an alpha channel that leaves some pixel less than opaque. GIF's loader,
// for one, gives every image an alpha channel.
bool see_through(VipsImage* image) {
    if (vips_image_hasalpha(image) == 0) {
        return false;
    }
    VipsImage* alpha = nullptr;
    if (vips_extract_band(image, &alpha, vips_image_get_bands(image) - 1, nullptr) != 0) {
        vips_error_clear();
        return true;
    }
    const ImagePtr band(alpha);
    double least = 0;
    if (vips_min(band.get(), &least, nullptr) != 0) {
        vips_error_clear();
        return true;
    }
    const double opaque = vips_image_get_format(image) == VIPS_FORMAT_USHORT ? 65535 : 255;
    return least < opaque;
}

// A copy no larger than `side` either way, turned as its orientation tag says and, when it
// carries a colour profile, converted to sRGB. An image without one is taken as sRGB already: a
// conversion from the assumed profile would shift its saturated colours. It is decoded into
// memory here, once.
std::expected<ImagePtr, std::string> shrink(std::string_view input, int side, bool profiled) {
    VipsImage* made = nullptr;
    const int failed =
        profiled ? vips_thumbnail_buffer(const_cast<char*>(input.data()),  // NOLINT: only read
                                         input.size(), &made, side, "height", side, "size",
                                         VIPS_SIZE_DOWN, "export_profile", "srgb", "option_string",
                                         strict_loading, nullptr)
                 : vips_thumbnail_buffer(const_cast<char*>(input.data()),  // NOLINT: only read
                                         input.size(), &made, side, "height", side, "size",
                                         VIPS_SIZE_DOWN, "option_string", strict_loading, nullptr);
    if (failed != 0) {
        vips_error_clear();
        return std::unexpected(std::string(damaged));
    }
    const ImagePtr lazy(made);
    VipsImage* decoded = vips_image_copy_memory(lazy.get());
    if (decoded == nullptr) {
        vips_error_clear();
        return std::unexpected(std::string(damaged));
    }
    return ImagePtr(decoded);
}

// The copy saved: JPEG, or WebP where it is see-through.
std::expected<EncodedImage, std::string> shrink_and_save(std::string_view input, int side,
                                                         bool profiled) {
    const ImagePtr image = TRY(shrink(input, side, profiled));
    if (vips_image_hasalpha(image.get()) != 0 && !see_through(image.get())) {
        VipsImage* flat = nullptr;
        if (vips_flatten(image.get(), &flat, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(std::string(damaged));
        }
        const ImagePtr opaque(flat);
        return save(opaque.get());
    }
    return save(image.get());
}

}  // namespace

bool start_photo_decoding(const char* program) {
    if (VIPS_INIT(program) != 0) {
        return false;
    }
    vips_cache_set_max(0);
    vips_block_untrusted_set(TRUE);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : allowed_loaders) {
        vips_operation_block_set(loader, FALSE);
    }
    return true;
}

std::expected<DecodedPhoto, std::string> decode_photo(std::string_view input) {
    if (input.size() > photo_max_input_bytes) {
        return std::unexpected(std::string(photo_too_large));
    }
    if (!sniff_image(input)) {
        return std::unexpected(std::string(photo_not_supported));
    }
    const bool profiled = TRY(check_header(input));
    DecodedPhoto photo;
    photo.display = TRY(shrink_and_save(input, photo_display_side, profiled));
    // The thumbnail is made from the display copy: already upright and small, it decodes at a
    // fraction of the original's cost.
    photo.thumbnail = TRY(shrink_and_save(photo.display.bytes, photo_thumbnail_side, false));
    return photo;
}

}  // namespace quillnest
