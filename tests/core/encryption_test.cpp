// Sealed entries: every answer is a plain diary's, values that do not open fail the reading
// command, nothing readable is left in the data directory, and the key follows the password.

#include "crypto/entry_cipher.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Only the opening of the message is shared; what follows names the entry, the column and the
// cause.
constexpr std::string_view cannot_open = "加密错误: 解密失败: ";

// Keywords that exercise LIKE: wildcards, ASCII-only case folding, markup, nothing at all.
// clang-format off
const std::vector<std::string> keywords{
    "", "%", "_", "100%", "a_c", "日记", "mixed", "MIXED", "ǅ", "😀", "<b>", "\"", "后", "不存在",
    // Longer than LIKE accepts as a pattern.
    std::string(50000, 'x')};
// clang-format on

class Encryption : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed clock keeps default dates and day-dependent statistics the same whenever the
        // tests run.
        app.clock().set_now(std::chrono::sys_days{2026y / 12 / 16} + 9h);
        app.clock().set_today(2026y / 12 / 16);
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    }

    // Reports a rejection and returns JSON null instead of parsing the payload, because an error
    // message is not JSON and parsing it would throw. Use it where the parsed result matters;
    // tests that expect a rejection call the application directly.
    Json ok(std::string_view command, const Json& args = Json::object()) {
        const Reply reply = app.call(command, args);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << command << ": " << reply.payload;
        return reply.outcome == Reply::Outcome::Resolved ? Json::parse(reply.payload) : Json();
    }

    // The implicit conversion throws when the reply was rejected, since null is not a string, so a
    // test does not go on with an empty id.
    std::string create(const Json& request) { return ok("create_entry", {{"req", request}})["id"]; }

    void set_encryption(bool enabled) {
        // ASSERT leaves only this helper, not the test that called it, so later checks still run
        // after a failure here.
        ASSERT_EQ(app.call("set_encryption", {{"enabled", enabled}}), resolved("null"));
    }

    // What every reading command answers, byte for byte.
    std::vector<Reply> answers() {
        // The order is fixed, so two results can be compared position by position: three listings
        // and then one search for each keyword. Whole replies are kept, outcome included, so a
        // search that is rejected must be rejected with the same text in both forms.
        std::vector<Reply> all{app.call("get_entries"), app.call("export_data"),
                               app.call("get_dashboard")};
        for (const std::string& keyword : keywords) {
            all.push_back(app.call("search_entries", {{"keyword", keyword}}));
        }
        return all;
    }

    // The five text columns of every row, as stored.
    std::vector<std::string> stored_texts() {
        // Values are grouped by column, all titles first and then all contents, so every row
        // contributes five texts. Two results compare equal only if the rows also come back in the
        // same order.
        std::vector<std::string> texts;
        for (const char* column : {"title", "content", "mood", "weather", "tags"}) {
            // A column name cannot be bound as a parameter, so it is joined into the query; it
            // comes from the fixed list above.
            const std::string query = std::string("SELECT ") + column + " FROM diary_entries";
            for (std::string& value : app.rows(query.c_str())) {
                texts.push_back(std::move(value));
            }
        }
        return texts;
    }

    TestApp app;
};

struct Diary {
    const char* name;
    // Each item is the body of a create_entry request. It may leave out content, which the test
    // fills in.
    std::vector<Json> entries;
};

// Each diary aims at something that could differ once searching and counting can no longer run on
// the stored text: characters of several bytes, an embedded NUL, LIKE wildcards, letter case,
// empty fields and size. The NUL text is given its length, 3 + 1 + 3 = 7 bytes, because a plain
// literal would end at the NUL. In the mood diary "b", "😢" and "a" each occur twice and six others
// once, so the order among equal counts is compared as well.
std::vector<Diary> diaries() {
    // clang-format off
    return {
        {"empty", {}},
        {"chinese and emoji", {
            {{"title", "今天的日记 😀"}, {"content", "天气很好🌞，去了公园。\n第二行"},
             {"tags", "生活, 旅行"}, {"mood", "😢"}, {"weather", "🌧️"}, {"date", "2026-12-16"}},
            {{"title", "昨天"}, {"content", "日记"}, {"mood", "😢"}, {"date", "2026-12-15"}},
            {{"title", "去年"}, {"content", "旧的日记"}, {"date", "2025-12-16"}}}},
        {"markup and controls", {
            {{"title", "<b>粗体</b> & \"引号\""}, {"content", "<script>alert(1)</script>\\\t\r\n"},
             {"tags", "<i>,</i>"}},
            {{"title", "前后"}, {"content", std::string("前\0后", 7)}}}},
        {"wildcards and case", {
            {{"title", "100% 完成"}, {"content", "a_c 和 abc"}, {"tags", "x%y,_"}},
            {{"title", "MiXeD Case"}, {"content", "ascii Ǆ ǅ ǆ"}},
            {{"title", ""}, {"content", ""}, {"mood", ""}, {"weather", ""}, {"tags", ""}}}},
        {"moods that tie", {
            {{"title", "1"}, {"mood", "b"}}, {{"title", "2"}, {"mood", "😢"}},
            {{"title", "3"}, {"mood", "a"}}, {{"title", "4"}, {"mood", ""}},
            {{"title", "5"}, {"mood", "😊"}}, {{"title", "6"}, {"mood", "b"}},
            {{"title", "7"}, {"mood", "zz"}}, {{"title", "8"}, {"mood", "😢"}},
            {{"title", "9"}, {"mood", "z"}}, {{"title", "10"}, {"mood", "a"}},
            {{"title", "11"}, {"mood", "🥳"}}, {{"title", "12"}, {"mood", "Z"}}}},
        {"ten megabytes", {
            {{"title", "长文"}, {"content", std::string(10U << 20U, 'x') + "日记"},
             {"date", "2026-12-01"}}}},
    };
    // clang-format on
}

// The plain diary is its own reference: its answers are recorded, then compared after sealing and
// again after unsealing. No expected output is written down, so a new diary or keyword needs no
// other change.
TEST_F(Encryption, EveryAnswerIsThePlainDiarysByteForByte) {
    for (const Diary& diary : diaries()) {
        SCOPED_TRACE(diary.name);
        // Each diary starts from nothing, with the password set.
        ASSERT_EQ(app.call("wipe_all_data"), resolved("null"));
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
        // Taken by value because the next line may add a member, and the table itself should stay
        // as written.
        for (Json entry : diary.entries) {
            // emplace adds the key only if it is absent, so content given in the table is kept.
            // Without it create_entry would refuse the request for a missing field.
            entry.emplace("content", "");
            create(entry);
        }
        const std::vector<Reply> plain = answers();
        const std::vector<std::string> plain_texts = stored_texts();

        set_encryption(true);
        EXPECT_EQ(ok("get_encryption"), Json({{"enabled", true}}));
        for (const std::string& text : stored_texts()) {
            // Only the first 40 bytes are printed, as one of the texts is over ten megabytes long.
            EXPECT_TRUE(text.starts_with(sealed_prefix)) << text.substr(0, 40);
        }
        EXPECT_EQ(answers(), plain);

        set_encryption(false);
        EXPECT_EQ(ok("get_encryption"), Json({{"enabled", false}}));
        // Equal answers would not be enough here: the columns themselves must hold the original
        // text again, byte for byte.
        EXPECT_EQ(stored_texts(), plain_texts);
        EXPECT_EQ(answers(), plain);
    }
}

TEST_F(Encryption, WritesWhileSealedReadBackAsTheyWouldInAPlainDiary) {
    // Written before sealing, so the diary ends up with one entry sealed by the conversion and one
    // sealed as it was created.
    create({{"title", "旧的"}, {"content", "before"}});
    set_encryption(true);
    const Json created = ok("create_entry", {{"req",
                                              {{"title", "新的 100%"},
                                               {"content", "写于加密之后"},
                                               {"tags", "a, b"},
                                               {"date", "2026-12-14"}}}});
    // The reply to a create carries the readable text, although the row already holds the sealed
    // form.
    EXPECT_EQ(created["title"], "新的 100%");
    EXPECT_EQ(created["content"], "写于加密之后");
    const std::string id = created["id"];
    ASSERT_EQ(app.call("update_entry",
                       {{"req", {{"id", id}, {"title", "改过"}, {"content", "改过的内容"}}}}),
              resolved("null"));
    // An unknown id gets the ordinary "not found" answer, not an encryption error.
    EXPECT_EQ(
        app.call("update_entry", {{"req", {{"id", "nope"}, {"title", "t"}, {"content", ""}}}}),
        rejected("未找到记录: nope"));
    // Covers the updated entry too: an update that wrote its new text unsealed would fail here.
    for (const std::string& text : stored_texts()) {
        EXPECT_TRUE(text.starts_with(sealed_prefix)) << text;
    }
    const std::vector<Reply> sealed = answers();
    // The edited entry was created for 2026-12-14 and comes second, behind the older entry, which
    // was created without a date on the fixed day 2026-12-16.
    EXPECT_EQ(ok("get_entries")[1]["content"], "改过的内容");

    set_encryption(false);
    // Both entries must give the same answers once unsealed, whichever way they were sealed.
    EXPECT_EQ(answers(), sealed);
    ASSERT_EQ(app.call("delete_entry", {{"id", id}}), resolved("null"));
    EXPECT_EQ(ok("get_entries").size(), 1U);
}

TEST_F(Encryption, AnImportIntoASealedDiaryMatchesOneIntoAPlainDiary) {
    const Json document = {{"diary_entries",
                            {{{"id", "甲"},
                              {"title", "导入的"},
                              {"content", "内容"},
                              {"created_at", "2026-01-01T00:00:00+00:00"},
                              {"updated_at", "2026-01-01T00:00:00+00:00"}},
                             {{"id", "乙"},
                              {"title", "第二篇"},
                              {"content", "更多"},
                              {"tags", "x"},
                              {"created_at", "2026-01-02T00:00:00+00:00"},
                              {"updated_at", "2026-01-02T00:00:00+00:00"}}}}};
    // A second application serves as the reference. Its day is set to match the fixture's, so a
    // date filled in during import cannot make the two differ.
    TestApp plain;
    plain.clock().set_today(2026y / 12 / 16);
    ASSERT_EQ(plain.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    set_encryption(true);
    for (TestApp* diary : {&plain, &app}) {
        EXPECT_EQ(diary->call("import_data", {{"json", document.dump()}}),
                  resolved(R"({"added":2,"updated":0,"unchanged":0})"));
        // The second import has to recognise both entries as unchanged. In the sealed diary the
        // stored columns no longer equal the imported text, so comparing them as they stand would
        // report updates.
        EXPECT_EQ(diary->call("import_data", {{"json", document.dump()}}),
                  resolved(R"({"added":0,"updated":0,"unchanged":2})"));
    }
    EXPECT_EQ(app.call("get_entries"), plain.call("get_entries"));
    // The listings matched on readable text, so this checks separately that the imported rows were
    // stored sealed.
    for (const std::string& text : stored_texts()) {
        EXPECT_TRUE(text.starts_with(sealed_prefix)) << text;
    }
}

TEST_F(Encryption, AValueThatDoesNotOpenFailsTheReadingCommands) {
    // Several of these leave a perfectly formed sealed value in the wrong place. It must still be
    // refused, because a value is sealed together with its entry id and column name: moving it to
    // another row or column, or renaming the row, breaks that tie. The byte case swaps character
    // 31 for 'B' if it is 'A' and for 'A' otherwise, so the result is sure to differ.
    struct Case {
        const char* name;
        // Run on the sealed diary, with ?A and ?B for the two entries' ids.
        std::string sql;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"swapped between rows",  "UPDATE diary_entries SET title=(SELECT title FROM diary_entries WHERE id='?B') WHERE id='?A'"},
        {"moved to another column", "UPDATE diary_entries SET tags=content WHERE id='?A'"},
        {"one byte changed",      "UPDATE diary_entries SET content=substr(content,1,30)||(CASE substr(content,31,1) WHEN 'A' THEN 'B' ELSE 'A' END)||substr(content,32) WHERE id='?A'"},
        {"plain text",            "UPDATE diary_entries SET mood='😊' WHERE id='?A'"},
        {"cut short",             "UPDATE diary_entries SET weather='enc1:AAAA' WHERE id='?A'"},
        {"not Base64",            "UPDATE diary_entries SET title='enc1:!!!!' WHERE id='?A'"},
        {"no value",              "UPDATE diary_entries SET content=NULL WHERE id='?A'"},
        {"row given another id",  "UPDATE diary_entries SET id='?A-copy' WHERE id='?A'"},
    };
    // clang-format on
    for (const Case& tamper : cases) {
        SCOPED_TRACE(tamper.name);
        // Every case gets its own diary, since the damage stays in the database and would make the
        // next case fail for the wrong reason.
        TestApp diary;
        ASSERT_EQ(diary.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
        std::vector<std::string> ids;
        for (const char* title : {"第一", "第二"}) {
            const Reply reply = diary.call(
                "create_entry", {{"req", {{"title", title}, {"content", "正文正文正文"}}}});
            ids.push_back(Json::parse(reply.payload)["id"]);
        }
        // Sealing comes after both entries exist and before the SQL runs, so the damage is done to
        // sealed values.
        ASSERT_EQ(diary.call("set_encryption", {{"enabled", true}}), resolved("null"));
        std::string sql = tamper.sql;
        for (const auto& [mark, id] : {std::pair{"?A", ids[0]}, std::pair{"?B", ids[1]}}) {
            // The search starts over after each replacement until no mark is left, which works
            // because an inserted id does not contain the mark. The renamed row shows a mark
            // inside a longer word: '?A-copy' becomes the id followed by "-copy".
            for (auto at = sql.find(mark); at != std::string::npos; at = sql.find(mark)) {
                sql.replace(at, 2, id);
            }
        }
        diary.sql(sql.c_str());
        // One bad value fails the whole command, though the second entry is untouched in most
        // cases; no partial list is returned.
        for (const char* command : {"get_entries", "export_data"}) {
            const Reply reply = diary.call(command);
            EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected) << command;
            // The end of the message depends on the kind of damage, so only the common start is
            // compared.
            EXPECT_TRUE(reply.payload.starts_with(cannot_open)) << command << ": " << reply.payload;
        }
    }
}

TEST_F(Encryption, AValueSealedUnderAnotherKeyDoesNotOpen) {
    const std::string id = create({{"title", "标题"}, {"content", "正文"}});
    set_encryption(true);
    DataKey other;
    other.bytes()[0] = 1;
    auto cipher = EntryCipher::create(other);
    ASSERT_TRUE(cipher);
    // Sealed for the right entry and the right column, so the key is the only thing that does not
    // fit.
    const auto foreign = cipher->seal("别人的标题", id, "title");
    ASSERT_TRUE(foreign);
    // The diary holds one entry, so the UPDATE needs no WHERE clause.
    app.sql(("UPDATE diary_entries SET title='" + *foreign + "'").c_str());
    // The keyword occurs in the foreign title. The search must neither match it nor quietly skip
    // the entry, but fail.
    const Reply reply = app.call("search_entries", {{"keyword", "别人"}});
    EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected);
    // The message names the entry and the column, so the unreadable value can be found.
    EXPECT_EQ(reply.payload.rfind(std::string(cannot_open) + "条目 " + id + " 的 title: ", 0), 0U)
        << reply.payload;
}

// Every file under the data directory, and the markers any of them contains.
std::vector<std::string> markers_found(const std::filesystem::path& data,
                                       const std::vector<std::string>& markers) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // Files are searched as raw bytes, so text left in free pages, in the write-ahead log or
        // in a backup counts just as much as a live row.
        const std::string bytes = read_bytes(entry.path());
        for (const std::string& marker : markers) {
            if (bytes.find(marker) != std::string::npos) {
                // The file name is part of the result, so a failing comparison shows where the
                // text was left.
                found.push_back(entry.path().filename().string() + ": " + marker);
            }
        }
    }
    return found;
}

TEST_F(Encryption, NothingReadableIsLeftInTheDataDirectory) {
    const std::filesystem::path data = app.database_path().parent_path();
    // Each marker follows one path: 0 to 2 are the title, content and tags of an entry that stays,
    // 3 is deleted, 4 is overwritten, 5 is written after sealing and 6 after a password change on
    // the sealed diary. The one that turns up tells which path left readable text behind.
    const std::vector<std::string> markers{"标题甲乙丙",    "正文丁戊己", "标签庚辛",
                                           "删掉的壬癸",    "改掉的子丑", "后写的寅卯",
                                           "新密码后的辰巳"};
    // A backup under a data key that a later password replaced cannot be sealed.
    ASSERT_EQ(ok("create_backup")["entries"], 0);
    // Replaces the data key that the first backup was made under, which leaves that backup
    // impossible to seal.
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw2"}}), resolved("null"));
    // The 5000 filler characters push the second marker past the first 4096 bytes of the content,
    // so it is not stored next to the title.
    const std::string kept = create({{"title", markers[0]},
                                     {"content", std::string(5000, 'x') + markers[1]},
                                     {"tags", markers[2]}});
    // Large enough to spill into overflow pages, which a delete leaves on the free list.
    std::string long_text;
    for (int i = 0; i < 2000; ++i) {
        // The marker takes 15 bytes, so 2000 copies make 30,000 bytes, several pages' worth.
        long_text += markers[3];
    }
    const std::string removed = create({{"title", markers[3]}, {"content", long_text}});
    const std::string edited = create({{"title", markers[4]}, {"content", markers[4]}});
    // Taken before the delete and the edit, so the backup still holds both readable texts and has
    // to be sealed along with the database.
    const std::string backup = ok("create_backup")["name"];
    // Deleted the way a SQLite built without secure deletion deletes, as on other systems: the
    // freed pages keep their bytes.
    app.sql(
        ("PRAGMA secure_delete=OFF; DELETE FROM diary_entries WHERE id='" + removed + "'").c_str());
    // The old title and content leave the row but may survive in the log or in unused parts of a
    // page.
    ASSERT_EQ(
        app.call("update_entry", {{"req", {{"id", edited}, {"title", "x"}, {"content", "y"}}}}),
        resolved("null"));
    // Proves that the markers can be found at all; without this the empty results below would mean
    // nothing.
    ASSERT_FALSE(markers_found(data, markers).empty());

    // This one call has to clean the live rows, the freed pages, the log and the backups, because
    // the search that follows covers the whole directory.
    set_encryption(true);
    EXPECT_EQ(markers_found(data, markers), std::vector<std::string>{});
    const Json backups = ok("list_backups");
    // Of the two backups only the later one is left; the first could not be sealed and would have
    // kept a readable copy.
    ASSERT_EQ(backups.size(), 1U) << backups;
    EXPECT_EQ(backups[0]["name"], backup);
    // Three entries, including the one deleted later: sealing a backup must not change what it
    // contains.
    EXPECT_EQ(backups[0]["entries"], 3);

    create({{"title", markers[5]}, {"content", markers[5]}, {"tags", markers[5]}});
    EXPECT_EQ(markers_found(data, markers), std::vector<std::string>{});

    // Changing the password of a sealed diary must keep the earlier entries readable, which the
    // answers around the lock below confirm.
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw3"}}), resolved("null"));
    create({{"title", markers[6]}, {"content", markers[6]}});
    EXPECT_EQ(markers_found(data, markers), std::vector<std::string>{});
    // Recorded while still unlocked, then compared after unlocking again, which shows that the key
    // can be recovered from the new password alone.
    const std::vector<Reply> before_lock = answers();
    ASSERT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("unlock", {{"password", "pw2"}}), rejected("主密码错误"));
    ASSERT_EQ(app.call("unlock", {{"password", "pw3"}}), resolved("null"));
    EXPECT_EQ(answers(), before_lock);

    // The sealed backup still opens with the password it was made under.
    ASSERT_EQ(app.call("restore_backup", {{"name", backup}}), resolved("null"));
    // The restored diary follows the password in force when the backup was made, so pw2, refused a
    // moment ago, is now the right one.
    ASSERT_EQ(app.call("unlock", {{"password", "pw2"}}), resolved("null"));
    EXPECT_EQ(ok("get_encryption"), Json({{"enabled", true}}));
    // The marker sits behind 5000 other characters, so finding it shows that the whole content was
    // opened and searched.
    const Json restored = ok("search_entries", {{"keyword", markers[1]}});
    ASSERT_EQ(restored.size(), 1U);
    EXPECT_EQ(restored[0]["id"], kept);
    EXPECT_EQ(restored[0]["tags"], markers[2]);
}

TEST_F(Encryption, AskingForTheCurrentFormChangesNothing) {
    create({{"title", "标题"}, {"content", "正文"}});
    // The shared-memory index changes with every read; the database and its log hold the data.
    const auto files = [&] {
        const std::string database = app.database_path();
        // The log is read along with the database because a write may reach only the log at first.
        return std::vector<std::string>{read_bytes(database), read_bytes(database + "-wal")};
    };
    for (const bool enabled : {false, true}) {
        // The diary starts out plain, so the first round asks for the form it already has. The
        // second round has to seal it before recording the files, so that it too repeats the
        // current form.
        if (enabled) {
            set_encryption(true);
        }
        const std::vector<std::string> before = files();
        set_encryption(enabled);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
        EXPECT_TRUE(files() == before) << enabled;
    }
}

TEST_F(Encryption, ADiaryThatNeverSealsKeepsItsTablesAndAWipeReturnsToThem) {
    const std::vector<std::string> tables =
        app.rows("SELECT name FROM sqlite_schema ORDER BY name");
    // Asking for the state must not create anything, which the table list on the next line checks.
    EXPECT_EQ(ok("get_encryption"), Json({{"enabled", false}}));
    EXPECT_EQ(app.rows("SELECT name FROM sqlite_schema ORDER BY name"), tables);
    set_encryption(true);
    // Settings stay readable and keep their members; the encryption state does not appear among
    // them.
    const Reply settings = app.call("get_settings");
    EXPECT_EQ(settings, resolved(R"({"auto_lock_minutes":5,"default_mood":"😊"})"));
    ASSERT_EQ(app.call("wipe_all_data"), resolved("null"));
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    EXPECT_EQ(ok("get_encryption"), Json({{"enabled", false}}));
    // After a wipe the list of tables and indexes is the original one, so whatever sealing had
    // added is gone, and the new diary starts out plain.
    EXPECT_EQ(app.rows("SELECT name FROM sqlite_schema ORDER BY name"), tables);
}

TEST_F(Encryption, TheCommandsAreGatedAndCheckTheirArguments) {
    // clang-format off
    const std::vector<std::pair<Json, std::string>> cases{
        {Json::object(),             "command set_encryption missing required key enabled"},
        {{{"enabled", "true"}},      "invalid type: string, expected a boolean"},
        {{{"enabled", 1}},           "invalid type: integer `1`, expected a boolean"},
        {{{"enabled", nullptr}},     "invalid type: null, expected a boolean"},
    };
    // clang-format on
    for (const auto& [args, reason] : cases) {
        // There is no conversion to a boolean: the string "true" and the number 1 are refused just
        // like null.
        EXPECT_EQ(app.call("set_encryption", args),
                  rejected("invalid args `enabled` for command `set_encryption`: " + reason));
    }
    ASSERT_EQ(app.call("lock"), resolved("null"));
    // Even reading the state is refused while locked, unlike is_unlocked or
    // check_has_master_password, which answer without a password.
    EXPECT_EQ(app.call("get_encryption"), rejected("应用已锁定"));
    EXPECT_EQ(app.call("set_encryption", {{"enabled", true}}), rejected("应用已锁定"));
}

}  // namespace
}  // namespace quillnest::testing
