#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The photos an import brings, taken in one at a time: each is decoded by the decoder child as any
// added photo is and stored at once, so that an import holds one photo's bytes however many
// photos it brings. Photos stored here wait to be referred to; `settle` lets those go that no
// entry refers to once the entries are in (or were refused).
class PhotoIntake {
  public:
    static Result<PhotoIntake> open(AppState& state, const DataKey& key);

    // Whether the diary already holds the photo, so that its bytes need not even be read.
    [[nodiscard]] bool holds(std::string_view id) const;
    // Counts the photo's bytes towards the import's total, then decodes and stores it. Past the
    // total the answer is the import's failure; a photo that does not decode is the decoder's,
    // `PhotoUnreadable`; any failure to store is the store's.
    Result<void> take(const std::string& id, std::string_view bytes);

    [[nodiscard]] const std::vector<std::string>& stored() const { return m_stored; }

    // Photos stored here that no entry refers to go again. What a failure here leaves goes at
    // the next unlock.
    void settle();

  private:
    PhotoIntake(AppState& state, const DataKey& key, std::optional<DataKey> photo_key)
        : m_state(&state), m_key(&key), m_photo_key(std::move(photo_key)) {}

    AppState* m_state;
    const DataKey* m_key;
    std::optional<DataKey> m_photo_key;
    std::uint64_t m_read = 0;
    std::vector<std::string> m_stored;
};

}  // namespace quillnest
