/*
 * Packs the outcome of decoding a photo into one byte string and unpacks it on the other side of a
 * process boundary. A frame opens with an outcome byte, followed by either a refusal's reason or
 * the display image and then the thumbnail. `read_photo_frame` checks the frame as it reads: a
 * field that is missing or out of range, or bytes left over, yields the `garbled` text in place of
 * a photo.
 */
#include "media/decoded_photo.hpp"

#include "base/byte_codec.hpp"
#include "media/photo_limits.hpp"

#include <utility>

namespace quillnest {

namespace {

// Written as the frame's first byte, so writer and reader must agree on the numbers.
enum class Outcome : std::uint8_t { Refused = 0, Decoded = 1 };

// What the parent says when the child's output is not what it writes.
constexpr std::string_view garbled = "解码程序的输出无效";
// A refusal's reason is shown as it is; a longer one is not the decoder's.
constexpr std::size_t longest_reason = 256;

// The order of the fields must match `read_image`.
void write_image(ByteWriter& out, const EncodedImage& image) {
    out.byte(static_cast<std::uint8_t>(image.kind));
    out.unsigned_number(static_cast<std::uint64_t>(image.width));
    out.unsigned_number(static_cast<std::uint64_t>(image.height));
    out.bytes(image.bytes);
}

std::expected<EncodedImage, std::string> read_image(ByteReader& in, int largest_side) {
    const auto kind = in.byte();
    const auto width = in.unsigned_number();
    const auto height = in.unsigned_number();
    const auto bytes = in.bytes();
    if (!kind || !width || !height || !bytes) {
        return std::unexpected(std::string(garbled));
    }
    const auto side_ok = [&](std::uint64_t side) {
        // Compared across types without conversion, so a side too big for `int` is refused here
        // and the casts below cannot overflow.
        return side >= 1U && std::cmp_less_equal(side, largest_side);
    };
    const auto sniffed = sniff_image(*bytes);
    const bool stored_kind = *kind == static_cast<std::uint8_t>(ImageKind::Jpeg) ||
                             *kind == static_cast<std::uint8_t>(ImageKind::Webp);
    // The kind byte must agree with what the bytes themselves show: one saying Jpeg over Webp data
    // is garbled.
    if (!stored_kind || !side_ok(*width) || !side_ok(*height) || !sniffed ||
        static_cast<std::uint8_t>(*sniffed) != *kind) {
        return std::unexpected(std::string(garbled));
    }
    return EncodedImage{.kind = *sniffed,
                        .width = static_cast<int>(*width),
                        .height = static_cast<int>(*height),
                        .bytes = std::string(*bytes)};
}

}  // namespace

std::string frame_photo(const DecodedPhoto& photo) {
    ByteWriter out;
    out.byte(static_cast<std::uint8_t>(Outcome::Decoded));
    write_image(out, photo.display);
    write_image(out, photo.thumbnail);
    return out.take();
}

// The reason is not shortened here; an empty one, or one over `longest_reason` bytes, reads back
// as `garbled`.
std::string frame_refusal(std::string_view reason) {
    ByteWriter out;
    out.byte(static_cast<std::uint8_t>(Outcome::Refused));
    out.text(reason);
    return out.take();
}

std::expected<DecodedPhoto, std::string> read_photo_frame(std::string_view frame) {
    ByteReader in(frame);
    const auto outcome = in.byte();
    if (outcome && *outcome == static_cast<std::uint8_t>(Outcome::Refused)) {
        const auto reason = in.text();
        if (!reason || !in.at_end() || reason->empty() || reason->size() > longest_reason) {
            return std::unexpected(std::string(garbled));
        }
        return std::unexpected(std::string(*reason));
    }
    if (!outcome || *outcome != static_cast<std::uint8_t>(Outcome::Decoded)) {
        return std::unexpected(std::string(garbled));
    }
    DecodedPhoto photo;
    photo.display = TRY(read_image(in, photo_display_side));
    photo.thumbnail = TRY(read_image(in, photo_display_side));
    // Bytes after the thumbnail mean the frame is not one that `frame_photo` wrote.
    if (!in.at_end()) {
        return std::unexpected(std::string(garbled));
    }
    return photo;
}

}  // namespace quillnest
