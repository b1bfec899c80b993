/*
 * Carries one import's photos from raw bytes to the photo store. The photo key is fetched once in
 * open and reused by each take, while settle looks only at the ids this import stored. The data
 * key is kept as a pointer, so the caller's key must outlive the intake.
 */
#include "commands/photo_intake.hpp"

#include "import/import_limits.hpp"
#include "media/photo_key.hpp"
#include "media/photo_use.hpp"

namespace quillnest {

Result<PhotoIntake> PhotoIntake::open(AppState& state, const DataKey& key) {
    std::optional<DataKey> photo_key;
    auto connection = state.db.lock();
    if (TRY(connection.stored_form()) == StoredForm::Sealed) {
        photo_key = TRY(photo_key_for_sealing(connection, key));
    }
    return PhotoIntake(state, key, std::move(photo_key));
}

bool PhotoIntake::holds(std::string_view id) const {
    return m_state->photos.holds(id);
}

Result<void> PhotoIntake::take(const std::string& id, std::string_view bytes) {
    // Bytes count before decoding, so a photo that then fails to decode has still used up its
    // share. A total exactly at the limit passes.
    m_read += bytes.size();
    if (m_read > import_max_total_photo_bytes) {
        return AppError::import_failed("图片合计超过 " +
                                       std::to_string(import_max_total_photo_bytes >> 30U) + " GB");
    }
    const DecodedPhoto photo = TRY(m_state->photo_decoder.decode_bytes(bytes));
    TRY(m_state->photos.put(id, photo, m_photo_key ? &*m_photo_key : nullptr));
    // Reached only when put has succeeded, so settle never considers a photo that failed.
    m_stored.push_back(id);
    return {};
}

void PhotoIntake::settle() {
    if (m_stored.empty()) {
        return;
    }
    m_state->photos.referred(m_stored);
    static_cast<void>(
        collect_photos_unless_referenced(m_state->db, *m_key, m_state->photos, m_stored));
}

}  // namespace quillnest
