#pragma once

#include "base/result.hpp"
#include "crypto/argon2_hash.hpp"
#include "crypto/secret_bytes.hpp"
#include "sync/sync_file.hpp"
#include "sync/sync_folder.hpp"

namespace quillnest {

// The record that starts a sync folder: a new diary id and the sync key wrapped under a key
// derived from the sync password, with its own salt and verifier.
Result<DiaryFile> new_diary_file(const SecretBytes& password, const SyncKey& key,
                                 const Argon2Cost& cost);

// The sync key of a folder's record, or "同步密码错误" for another password. The Argon2 cost comes
// from the record, which comes from outside: a cost beyond reason is refused, not computed.
Result<SyncKey> open_diary_file(const DiaryFile& file, const SecretBytes& password);

}  // namespace quillnest
