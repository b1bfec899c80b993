// Renaming, merging and deleting a tag across the diary: which entries change and how their tags
// read afterwards, what stays as it was, and that a sealed diary gives the same.

#include "models/tag_list.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using TagsByTitle = std::map<std::string, std::pair<std::string, bool>>;

TEST(Retagged, RenamesMergesAndRemovesOneTag) {
    struct Case {
        const char* tags;
        const char* from;
        // Two kinds of nothing: an absent `to` takes the tag out, while an absent `expected` says
        // the entry does not carry `from` and needs no rewrite. An empty `expected` is a real
        // result, the tags of an entry whose last tag went.
        std::optional<const char*> to;
        std::optional<const char*> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"旅行, 周末", "旅行", "出游", "出游, 周末"},
        // Trimmed pieces, empty ones and repeats go; the order stays.
        {" 家人 ,,旅行, 家人 ", "旅行", "出游", "家人, 出游"},
        {"\u3000工作\u3000", "工作", "上班", "上班"},
        // Onto a tag the entry has: one is left, where the first of the two stood.
        {"旅行, 周末", "周末", "旅行", "旅行"},
        {"周末, 旅行, 家人", "旅行", "周末", "周末, 家人"},
        {"旅行, 周末, 家人", "旅行", "家人", "家人, 周末"},
        // Spaces inside a tag and Chinese punctuation are part of the tag.
        {"my trip, 读书，笔记", "读书，笔记", "读书笔记", "my trip, 读书笔记"},
        {"my trip, 读书", "my trip", "trip", "trip, 读书"},
        // Taken out.
        {"旅行, 周末", "旅行", std::nullopt, "周末"},
        {"旅行", "旅行", std::nullopt, ""},
        // Not carried: a tag that only holds the text, or a different case, is another tag.
        {"旅行者, 周末", "旅行", "出游", std::nullopt},
        {"Travel", "travel", "trip", std::nullopt},
        {"", "旅行", "出游", std::nullopt},
    };
    // clang-format on
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.tags) + " / " + test.from);
        const auto to = test.to ? std::optional<std::string_view>(*test.to) : std::nullopt;
        const auto expected =
            test.expected ? std::optional<std::string>(*test.expected) : std::nullopt;
        // Replacing comes before dropping repeats. In "旅行, 周末, 家人" with 旅行 turned into 家人, the
        // first piece becomes 家人 and the third is then a repeat, which leaves "家人, 周末".
        EXPECT_EQ(retagged(test.tags, test.from, to), expected);
    }
}

// Six entries, made anew for each test, that carry 旅行 in different spellings and places, next to
// ones that only resemble it or have no tags.
class TagTidy : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is set before the entries are made, so all six share one creation time.
        diary.app.clock().set_now(std::chrono::sys_days{2026y / 3 / 1});
        for (const auto& [title, tags] : std::map<std::string, std::string>{
                 {"一", "旅行, 周末"},
                 {"二", "周末,旅行"},
                 {"三", " 旅行 "},
                 {"四", "旅行者"},
                 {"五", ""},
                 {"六", "读书，笔记, my trip"},
             }) {
            diary.ok("create_entry",
                     {{"req", {{"title", title}, {"content", "内容"}, {"tags", tags}}}});
        }
        // A day later, any rewrite gives an entry an update time that differs from its creation
        // time. tags() relies on this to tell rewritten entries from untouched ones.
        diary.app.clock().set_now(std::chrono::sys_days{2026y / 3 / 2});
    }

    // Each entry's tags and whether it was rewritten, by title.
    TagsByTitle tags() {
        // Keyed by title, so the order in which the diary lists its entries does not matter; the
        // titles have to stay distinct.
        TagsByTitle found;
        for (const Json& entry : diary.ok("get_entries")) {
            found[entry["title"]] = {entry["tags"], entry["updated_at"] != entry["created_at"]};
        }
        return found;
    }

    TestDiary diary;
};

// The same steps give the same answers and entries whether the diary seals its entries or not.
void renames_merges_and_deletes(TestDiary& diary, const std::function<TagsByTitle()>& tags) {
    // Both names are trimmed first. Entries 一, 二 and 三 carry 旅行, hence 3; 四 has 旅行者, which is
    // another tag. Entry 二 was stored as "周末,旅行" and comes back with a space after the comma,
    // since a rewrite puts the whole list in one form.
    EXPECT_EQ(diary.ok("rename_tag", {{"from", " 旅行"}, {"to", "出游 "}}), Json({{"entries", 3}}));
    EXPECT_EQ(tags(), (TagsByTitle{
                          {"一", {"出游, 周末", true}},
                          {"二", {"周末, 出游", true}},
                          {"三", {"出游", true}},
                          {"四", {"旅行者", false}},
                          {"五", {"", false}},
                          {"六", {"读书，笔记, my trip", false}},
                      }));
    // A merge: 一 and 二 hold both tags by now and are left with a single 出游 each.
    EXPECT_EQ(diary.ok("rename_tag", {{"from", "周末"}, {"to", "出游"}}), Json({{"entries", 2}}));
    EXPECT_EQ(diary.ok("rename_tag", {{"from", "读书，笔记"}, {"to", "my trip"}}),
              Json({{"entries", 1}}));
    // The count is 3 because the merge left 出游 on 一, 二 and 三. Asking again finds no carrier and
    // answers 0 rather than an error.
    EXPECT_EQ(diary.ok("delete_tag", {{"tag", "出游"}}), Json({{"entries", 3}}));
    EXPECT_EQ(diary.ok("delete_tag", {{"tag", "出游"}}), Json({{"entries", 0}}));
    // Renaming a tag to itself counts no entry, although 四 carries it, and the list below shows 四
    // as not rewritten.
    EXPECT_EQ(diary.ok("rename_tag", {{"from", "旅行者"}, {"to", "旅行者"}}),
              Json({{"entries", 0}}));
    EXPECT_EQ(tags(), (TagsByTitle{
                          {"一", {"", true}},
                          {"二", {"", true}},
                          {"三", {"", true}},
                          {"四", {"旅行者", false}},
                          {"五", {"", false}},
                          {"六", {"my trip", true}},
                      }));
    // Entries with empty tags add nothing to the statistics. Arrays compare in order, so the order
    // of the two tags is checked as well.
    EXPECT_EQ(diary.ok("get_tag_stats"),
              Json::parse(R"([{"tag":"my trip","count":1},{"tag":"旅行者","count":1}])"));
}

TEST_F(TagTidy, RenameMergeAndDeleteRewriteOnlyTheEntriesThatCarryTheTag) {
    // tags() is a protected member, out of reach for the free function, so it is handed over as a
    // callback and reads the diary afresh at each call.
    renames_merges_and_deletes(diary, [this] { return tags(); });
}

TEST_F(TagTidy, ASealedDiaryIsRewrittenTheSame) {
    // Sealing happens after SetUp, so the six entries were written plain and are converted before
    // the first rename.
    diary.ok("set_encryption", {{"enabled", true}});
    renames_merges_and_deletes(diary, [this] { return tags(); });
}

TEST_F(TagTidy, ARewrittenEntryKeepsEverythingButItsTagsAndUpdateTime) {
    const Json before = diary.ok("get_entries");
    diary.ok("rename_tag", {{"from", "旅行"}, {"to", "出游"}});
    const Json after = diary.ok("get_entries");
    ASSERT_EQ(before.size(), after.size());
    // Compared position by position, so a rewrite may not move an entry in the list either.
    for (std::size_t index = 0; index < before.size(); ++index) {
        Json was = before[index];
        Json now = after[index];
        if (was["tags"] != now["tags"]) {
            // Midnight of the second day set in SetUp. The two fields that may change are then
            // erased from both sides, and the rest has to be equal; an entry with unchanged tags
            // is compared whole, update time included.
            EXPECT_EQ(now["updated_at"], "2026-03-02T00:00:00+00:00");
            was.erase("tags");
            was.erase("updated_at");
            now.erase("tags");
            now.erase("updated_at");
        }
        EXPECT_EQ(was, now);
    }
}

TEST_F(TagTidy, BadTagsAndALockedDiaryAreRefusedAndChangeNothing) {
    // Taken before any refusal and compared at the very end, so even a changed update time would
    // show.
    const Json before = diary.ok("get_entries");
    // clang-format off
    const std::pair<Json, const char*> cases[] = {
        {{{"from", "旅行"}}, "invalid args `to` for command `rename_tag`: command rename_tag missing required key to"},
        {{{"from", "旅行"}, {"to", " \u3000"}}, "invalid args `to` for command `rename_tag`: invalid value: string \" \u3000\", expected a tag: not blank, without a comma"},
        {{{"from", "旅行"}, {"to", "出游,周末"}}, "invalid args `to` for command `rename_tag`: invalid value: string \"出游,周末\", expected a tag: not blank, without a comma"},
        {{{"from", 3}, {"to", "出游"}}, "invalid args `from` for command `rename_tag`: invalid type: integer `3`, expected a string"},
    };
    // clang-format on
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args.dump());
        // The whole message is compared. The cases cover a missing argument, a blank one made of a
        // plain and an ideographic space, a comma that would make two tags of one, and a number.
        EXPECT_EQ(diary.refused("rename_tag", args), error);
    }
    EXPECT_EQ(diary.refused("delete_tag", {{"tag", ""}}),
              "invalid args `tag` for command `delete_tag`: invalid value: string \"\", expected a "
              "tag: not blank, without a comma");
    diary.ok("lock");
    EXPECT_EQ(diary.refused("rename_tag", {{"from", "旅行"}, {"to", "出游"}}), "应用已锁定");
    EXPECT_EQ(diary.refused("delete_tag", {{"tag", "旅行"}}), "应用已锁定");
    // The entries can be read again only after unlocking, with the password TestDiary sets up.
    diary.ok("unlock", {{"password", "pw"}});
    EXPECT_EQ(diary.ok("get_entries"), before);
}

}  // namespace
}  // namespace quillnest::testing
