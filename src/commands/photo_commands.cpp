/*
 * Takes photos in and gives them out again, with the lock gate passed before any image is decoded
 * or read. Both ways of adding a photo differ only in how the decoder gets its input and then meet
 * in keep, which stores the result under a fresh id. Storing and serving both ask the database for
 * the stored form and the photo key first, and let the connection go before they turn to the photo
 * store.
 */
#include "commands/photo_commands.hpp"

#include "base/random_id.hpp"
#include "commands/lock_gate.hpp"
#include "crypto/base64.hpp"
#include "media/media_address.hpp"
#include "media/photo_key.hpp"
#include "media/photo_use.hpp"
#include "models/json_decode.hpp"

namespace quillnest {

namespace {

Result<AddedPhoto> keep(AppState& state, const DataKey& key, const DecodedPhoto& photo) {
    // Stays empty unless the diary is sealed, and put is then given a null key.
    std::optional<DataKey> photo_key;
    {
        // The block ends the connection lock before put runs, so storing the photo does not keep
        // other database work waiting.
        auto connection = state.db.lock();
        if (TRY(connection.stored_form()) == StoredForm::Sealed) {
            photo_key = TRY(photo_key_for_sealing(connection, key));
        }
    }
    const std::string id = random_uuid();
    TRY(state.photos.put(id, photo, photo_key ? &*photo_key : nullptr));
    return AddedPhoto{.id = id,
                      .width = photo.display.width,
                      .height = photo.display.height,
                      .bytes = photo.display.bytes.size()};
}

}  // namespace

Decoded<std::string> decode_image_data(const nlohmann::json& value) {
    auto text = decode_string(value);
    if (!text) {
        return std::unexpected(std::move(text).error());
    }
    // The size is worked out first so that the text decodes straight into a buffer of exactly that
    // length: "QUI=" needs 2 bytes, "QUJD" needs 3. Both steps can refuse the text, and both
    // answer with the same kind of message.
    const auto size = base64_decoded_size(*text, Padding::Required);
    if (!size) {
        return std::unexpected("invalid value: not Base64 (" + size.error() + ")");
    }
    std::string bytes(*size, '\0');
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a string's bytes as bytes
    const std::span out(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    if (const auto decoded = base64_decode_into(*text, Padding::Required, out); !decoded) {
        return std::unexpected("invalid value: not Base64 (" + decoded.error() + ")");
    }
    return bytes;
}

Result<AddedPhoto> add_photo_from_file(AppState& state, const std::string& path) {
    const HeldKey key = TRY(require_unlocked(state));
    const DecodedPhoto photo = TRY(state.photo_decoder.decode_file(path));
    return keep(state, key, photo);
}

Result<AddedPhoto> add_photo_from_bytes(AppState& state, std::string_view bytes) {
    const HeldKey key = TRY(require_unlocked(state));
    const DecodedPhoto photo = TRY(state.photo_decoder.decode_bytes(bytes));
    return keep(state, key, photo);
}

void collect_unused_photos(AppState& state) {
    const auto key = state.data_key.hold();
    // With no key held there is nothing to do, and the call returns without an error.
    if (key) {
        // Unlocking has succeeded whatever this finds; what stays is tried again next time.
        static_cast<void>(collect_unreferenced_photos(state.db, *key, state.photos));
    }
}

Result<StoredImage> read_media(AppState& state, std::string_view path_and_query) {
    const HeldKey key = TRY(require_unlocked(state));
    const auto request = parse_media_address(path_and_query);
    if (!request) {
        return AppError::not_found(std::string(path_and_query));
    }
    StoredForm form = StoredForm::Plain;
    std::optional<DataKey> photo_key;
    {
        // Form and key are read under one lock, so that no change to the database can come between
        // them and pair the form of one state with the key of another.
        auto connection = state.db.lock();
        form = TRY(connection.stored_form());
        photo_key = TRY(read_photo_key(connection, key));
    }
    return state.photos.get(request->id, request->variant, form, photo_key ? &*photo_key : nullptr);
}

}  // namespace quillnest
