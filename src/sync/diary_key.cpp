#include "sync/diary_key.hpp"

#include "base/random.hpp"
#include "base/random_id.hpp"
#include "crypto/base64.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"

#include <array>

namespace quillnest {

namespace {

constexpr std::size_t salt_bytes = 16;
constexpr Argon2Cost largest_cost{.memory_kib = 1U << 21U, .passes = 64, .lanes = 64};

}  // namespace

Result<DiaryFile> new_diary_file(const SecretBytes& password, const SyncKey& key,
                                 const Argon2Cost& cost) {
    std::array<unsigned char, salt_bytes> salt{};
    fill_random(salt);
    const KeyEncryptionKey kek = TRY(derive_kek(password.bytes(), salt, cost));
    return DiaryFile{.diary_id = random_uuid(),
                     .salt = base64_encode(salt, Padding::Required),
                     .verifier = TRY(make_verifier(password.bytes(), cost)),
                     .encrypted_sync_key = TRY(wrap_data_key(kek, key))};
}

Result<SyncKey> open_diary_file(const DiaryFile& file, const SecretBytes& password) {
    const auto cost = verifier_cost(file.verifier);
    if (!cost) {
        return AppError::sync_data_unreadable("密码记录无效");
    }
    if (cost->memory_kib > largest_cost.memory_kib || cost->passes > largest_cost.passes ||
        cost->lanes > largest_cost.lanes) {
        return AppError::sync_data_unreadable("密码记录的参数超出范围");
    }
    auto salt = base64_decode(file.salt, Padding::Required);
    if (!salt) {
        return AppError::sync_data_unreadable("salt 无效");
    }
    // The key opening is proof enough of the password, and costs one Argon2 run where checking
    // the verifier first would cost two. Only a key that does not open is worth the second run,
    // to tell a wrong password from a damaged record.
    const KeyEncryptionKey kek = TRY(derive_kek(password.bytes(), salt->bytes(), *cost));
    auto key = unwrap_data_key(kek, file.encrypted_sync_key);
    if (key) {
        return std::move(*key);
    }
    const auto match = check_verifier(password.bytes(), file.verifier);
    if (!match) {
        return AppError::sync_data_unreadable("密码记录无效");
    }
    if (*match == VerifierMatch::Mismatch) {
        return AppError::sync_password_wrong();
    }
    return AppError::sync_data_unreadable("同步密钥无法解开");
}

}  // namespace quillnest
