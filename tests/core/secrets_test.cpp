// Secrets leave nothing behind: keys live on pages kept out of dumps and swap and given back
// when they end, the process cannot be dumped, and the password never shows up in an answer or
// on disk.

#include "base/address_sanitizer.hpp"
#include "base/private_memory.hpp"
#include "base/random.hpp"
#include "commands/data_key_slot.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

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

// A mapping of this process, as /proc/self/smaps describes it.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    // A file's path or a kernel region's name such as "[vvar]"; empty for anonymous memory.
    std::string name;
    std::string flags;

    [[nodiscard]] bool holds(const void* address) const {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= start && at < end;
    }
    [[nodiscard]] bool flagged(std::string_view flag) const {
        return (" " + flags + " ").find(" " + std::string(flag) + " ") != std::string::npos;
    }
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> found;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.starts_with("VmFlags:") && !found.empty()) {
            found.back().flags = line.substr(std::string_view("VmFlags:").size());
            continue;
        }
        Mapping mapping;
        char dash = 0;
        std::string permissions;
        std::string offset;
        std::string device;
        std::string inode;
        std::istringstream fields(line);
        if (fields >> std::hex >> mapping.start >> dash >> mapping.end >> permissions >> offset >>
                device >> inode &&
            dash == '-') {
            fields >> mapping.name;
            found.push_back(mapping);
        }
    }
    return found;
}

std::optional<Mapping> mapping_of(const void* address) {
    for (const Mapping& mapping : mappings()) {
        if (mapping.holds(address)) {
            return mapping;
        }
    }
    return std::nullopt;
}

// Whether this process may lock a few more pages: root may always, others within their limit.
// AddressSanitizer makes locking a call that does nothing.
bool may_lock_pages() {
    if constexpr (address_sanitizer) {
        return false;
    }
    rlimit limit{};
    return geteuid() == 0 || (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 &&
                              (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 1 << 20));
}

// The memory of every small anonymous mapping left out of core dumps: the pages where the program
// keeps its keys. The kernel's own regions and a sanitizer's vast shadow memory carry the flag
// too, and parts of them cannot be read.
std::vector<std::span<const unsigned char>> key_pages() {
    constexpr std::uintptr_t largest = 1 << 20;
    std::vector<std::span<const unsigned char>> pages;
    for (const Mapping& mapping : mappings()) {
        if (mapping.flagged("dd") && mapping.flagged("rd") && mapping.name.empty() &&
            mapping.end - mapping.start <= largest) {
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the mapping's own address
            pages.emplace_back(reinterpret_cast<const unsigned char*>(mapping.start),
                               mapping.end - mapping.start);
        }
    }
    return pages;
}

bool on_a_key_page(std::span<const unsigned char> key) {
    return std::ranges::any_of(
        key_pages(), [&](std::span<const unsigned char> page) { return contains(page, key); });
}

TEST(Secrets, AKeyLivesOnAPageOfItsOwnLeftOutOfDumpsLockedInMemoryAndGivenBack) {
    const unsigned char* page = nullptr;
    {
        DataKey key;
        std::ranges::fill(key.bytes(), 0xA5);
        page = key.bytes().data();
        const auto mapping = mapping_of(page);
        ASSERT_TRUE(mapping);
        EXPECT_TRUE(mapping->flagged("dd")) << mapping->flags;
        if (may_lock_pages()) {
            EXPECT_TRUE(mapping->flagged("lo")) << mapping->flags;
        }
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the key object's bytes
        const auto* object = reinterpret_cast<const unsigned char*>(&key);
        EXPECT_FALSE(contains(std::span(object, sizeof(key)), key.bytes()));

        const DataKey copy = key;
        EXPECT_TRUE(std::ranges::equal(copy.bytes(), key.bytes()));
        EXPECT_NE(copy.bytes().data(), page);
        EXPECT_TRUE(mapping_of(copy.bytes().data())->flagged("dd"));
    }
    EXPECT_FALSE(mapping_of(page));
}

TEST(Secrets, TheProcessIsNotDumpable) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        keep_memory_private();
        _exit(prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
    std::ranges::copy(app.state().data_key.hold()->bytes(), key.begin());

    ASSERT_TRUE(on_a_key_page(key));
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_FALSE(on_a_key_page(key));

    // A failed unlock fills nothing.
    EXPECT_EQ(app.call("unlock", {{"password", "错的"}}), rejected("主密码错误"));
    EXPECT_FALSE(on_a_key_page(key));
}

// Commands share the slot's key instead of copying it; one still running when the diary locks
// keeps its key until it ends, and then no copy is left.
TEST(Secrets, AKeyHeldByACommandOutlivesTheLockAndGoesWithIt) {
    DataKeySlot slot;
    std::array<unsigned char, DataKey::size> key{};
    {
        DataKey filled;
        fill_random(filled.bytes());
        std::ranges::copy(filled.bytes(), key.begin());
        slot.fill(filled);
    }
    std::optional<HeldKey> held = slot.hold();
    ASSERT_TRUE(held);
    slot.empty();
    EXPECT_FALSE(slot.is_filled());
    EXPECT_FALSE(slot.hold());
    EXPECT_TRUE(std::ranges::equal(held->bytes(), key));
    EXPECT_TRUE(on_a_key_page(key));
    held.reset();
    EXPECT_FALSE(on_a_key_page(key));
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
