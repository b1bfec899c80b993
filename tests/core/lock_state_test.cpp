/*
 * Follows the lock through commands and through `require_unlocked`, which yields the data key or
 * an error. Tests fill the key slot directly where they need an unlocked app, so no password is
 * involved.
 */
#include "commands/lock_gate.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

TEST(LockState, ANewDatabaseIsLockedAndHasNoMasterPassword) {
    TestApp app;
    EXPECT_EQ(app.call("check_has_master_password"), resolved("false"));
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    const auto gate = require_unlocked(app.state());
    ASSERT_FALSE(gate.has_value());
    EXPECT_EQ(gate.error().display(), "应用已锁定");
}

TEST(LockState, CheckHasMasterPasswordCountsTheRecord) {
    TestApp app;
    // The row is placeholder text: the command has to answer from its presence alone.
    app.sql("INSERT INTO master_key VALUES (1, 's', 'v', 'k')");
    EXPECT_EQ(app.call("check_has_master_password"), resolved("true"));
    app.sql("DROP TABLE master_key");
    EXPECT_EQ(app.call("check_has_master_password"),
              rejected("数据库错误: no such table: master_key"));
}

TEST(LockState, TheGateHandsOutACopyOfTheKeyUntilLockEmptiesTheSlot) {
    TestApp app;
    DataKey key;
    // Marking the first and the last byte makes a copy that is cut short fail the comparison.
    key.bytes()[0] = 0xAB;
    key.bytes()[31] = 0xCD;
    app.state().data_key.fill(key);
    EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    const auto copy = require_unlocked(app.state());
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(std::ranges::equal(copy->bytes(), key.bytes()));

    EXPECT_EQ(app.call("lock"), resolved("null"));
    // Locking again with the slot already empty must succeed too.
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    EXPECT_FALSE(require_unlocked(app.state()).has_value());
}

TEST(LockState, EveryRunStartsLocked) {
    TestApp app;
    // The slot is filled first, since otherwise the app would be locked even without the restart.
    app.state().data_key.fill(DataKey{});
    app.restart();
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
}

}  // namespace
}  // namespace quillnest::testing
