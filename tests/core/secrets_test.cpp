// Secrets leave nothing behind: keys are wiped where they lived, and the password never shows
// up in an answer or on disk.

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>

namespace quillnest::testing {
namespace {

bool contains(std::span<const unsigned char> haystack, std::span<const unsigned char> needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

std::span<const unsigned char> bytes_of(std::string_view text) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): looking at the text's bytes
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Secrets, AKeyIsWipedWhereItLivedWhenItEnds) {
    alignas(DataKey) std::array<unsigned char, sizeof(DataKey)> storage{};
    auto* key = std::construct_at(reinterpret_cast<DataKey*>(storage.data()));
    std::ranges::fill(key->bytes(), 0xA5);
    std::destroy_at(key);
    EXPECT_TRUE(std::ranges::all_of(storage, [](unsigned char byte) { return byte == 0; }));
}

TEST(Secrets, TakingAPasswordWipesTheTextItCameFrom) {
    std::string text = "一个足够长而不会放进短字符串优化里的密码";
    const char* buffer = text.data();
    const std::size_t size = text.size();
    const SecretBytes password = SecretBytes::take(text);
    EXPECT_EQ(password.size(), size);
    EXPECT_TRUE(text.empty());
    // The string keeps its buffer after clear(); every byte of it is now zero.
    EXPECT_TRUE(std::all_of(buffer, buffer + size, [](char byte) { return byte == 0; }));
}

TEST(Secrets, LockingLeavesNoCopyOfTheDataKeyInTheSlot) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "密码"}}).outcome,
              Reply::Outcome::Resolved);
    std::array<unsigned char, DataKey::size> key{};
    std::ranges::copy(app.state().data_key.copy()->bytes(), key.begin());

    const auto* slot = reinterpret_cast<const unsigned char*>(&app.state().data_key);
    const std::span<const unsigned char> slot_bytes(slot, sizeof(DataKeySlot));
    ASSERT_TRUE(contains(slot_bytes, key));
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_FALSE(contains(slot_bytes, key));

    // A failed unlock fills nothing.
    EXPECT_EQ(app.call("unlock", {{"password", "错的"}}), rejected("主密码错误"));
    EXPECT_FALSE(contains(slot_bytes, key));
}

TEST(Secrets, ThePasswordIsInNoAnswerAndNowhereOnDisk) {
    TestApp app;
    const std::string right = "正确的口令-Zq9#Lm2";
    const std::string wrong = "错误的口令-Xk7$Pw4";
    std::vector<Reply> replies = {
        app.call("setup_master_password", {{"password", right}}),
        app.call("lock"),
        app.call("unlock", {{"password", wrong}}),
        app.call("unlock", {{"password", {{"nested", wrong}}}}),
        app.call("unlock", {{"password", right}}),
        app.call("setup_master_password", {{"password", right}}),
        app.call("create_entry", {{"req", {{"title", "t"}, {"content", "c"}}}}),
        app.call("export_data"),
    };
    for (const Reply& reply : replies) {
        EXPECT_EQ(reply.payload.find(right), std::string::npos) << reply.payload;
        EXPECT_EQ(reply.payload.find(wrong), std::string::npos) << reply.payload;
    }
    app.restart();
    // The backups beside the diary are files on the disk too.
    for (const auto& file :
         std::filesystem::recursive_directory_iterator(app.database_path().parent_path())) {
        if (!file.is_regular_file()) {
            continue;
        }
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<unsigned char> content{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(file.path().string());
        EXPECT_FALSE(contains(content, bytes_of(right)));
        EXPECT_FALSE(contains(content, bytes_of(wrong)));
    }
}

}  // namespace
}  // namespace quillnest::testing
