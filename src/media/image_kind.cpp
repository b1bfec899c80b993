/*
 * Recognises an image by its signature bytes and maps each format to its media type. The
 * signatures are tried in turn through has_at, which checks the length first, so a short or empty
 * head matches nothing.
 */
#include "media/image_kind.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quillnest {

namespace {

bool has_at(std::string_view bytes, std::size_t offset, std::string_view expected) {
    return bytes.size() >= offset + expected.size() &&
           bytes.substr(offset, expected.size()) == expected;
}

// The brands of an ISO media file that carry a HEIF still image.
constexpr std::array heif_brands{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};

}  // namespace

std::optional<ImageKind> sniff_image(std::string_view head) {
    if (has_at(head, 0, "\xFF\xD8\xFF")) {
        return ImageKind::Jpeg;
    }
    if (has_at(head, 0, "\x89PNG\r\n\x1A\n")) {
        return ImageKind::Png;
    }
    // Bytes 4 to 7 hold the RIFF size, which varies by file, so they are not compared.
    if (has_at(head, 0, "RIFF") && has_at(head, 8, "WEBP")) {
        return ImageKind::Webp;
    }
    if (has_at(head, 0, "GIF87a") || has_at(head, 0, "GIF89a")) {
        return ImageKind::Gif;
    }
    // The first four bytes are the box size, which puts "ftyp" at 4 and the major brand at 8.
    // Compatible brands further on are not looked at.
    if (has_at(head, 4, "ftyp") && std::ranges::any_of(heif_brands, [&](const char* brand) {
            return has_at(head, 8, brand);
        })) {
        return ImageKind::Heif;
    }
    return std::nullopt;
}

std::string_view media_type(ImageKind kind) {
    switch (kind) {
        case ImageKind::Jpeg:
            return "image/jpeg";
        case ImageKind::Webp:
            return "image/webp";
        case ImageKind::Png:
            return "image/png";
        case ImageKind::Heif:
            return "image/heif";
        case ImageKind::Gif:
            return "image/gif";
    }
    return "application/octet-stream";
}

}  // namespace quillnest
