// Importing an export document: a round trip through a wiped diary, the merge by id, the
// defaults of an entry that leaves fields out, and documents that must change nothing.

#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// `store` inserts values by position and `row` joins them in this order, so the list has to follow
// the column order of the table. `id` stays first because `row` writes it separately and then
// skips it.
const char* const columns[] = {"id",   "title", "content",    "mood",      "weather",
                               "tags", "date",  "created_at", "updated_at"};

// An entry as the document and the table both hold it.
Json entry(const std::string& id, const std::string& title,
           const std::string& updated_at = "2024-03-09T09:00:00.500+00:00") {
    // The line break, the Chinese text and the emoji have to come through import and storage byte
    // for byte. No value holds a single quote, which `store` relies on.
    return {{"id", id},
            {"title", title},
            {"content", "正文\n第二行"},
            {"mood", "😢"},
            {"weather", "🌧️"},
            {"tags", "a,b"},
            {"date", "2024-03-08"},
            {"created_at", "2024-03-08T08:00:00+00:00"},
            {"updated_at", updated_at}};
}

// `base` is taken by value, so the caller's entry keeps its fields. `update` replaces members that
// exist and adds those that are missing, which is how erased or null optional fields are filled in
// before a call to `row`.
Json with(Json base, const Json& changes) {
    base.update(changes);
    return base;
}

// The elements need not be objects: the refusal cases pass numbers, texts and null here to build
// faulty lists. The text is indented by two spaces.
std::string document(const std::vector<Json>& entries) {
    return Json{{"diary_entries", entries}}.dump(2);
}

// The row `TestApp::rows` reads for this entry.
std::string row(const Json& fields) {
    // All nine columns have to be present and hold strings. `get` throws on null or a number, and
    // reading an absent member of a const object is undefined, so an entry with fields left out
    // goes through `with` first.
    std::string text = fields["id"];
    for (const char* column : std::span(columns).subspan(1)) {
        text += '|' + fields[column].get<std::string>();
    }
    return text;
}

// Gives each test its own app with a master password already set and a fixed clock, plus helpers
// that reach the diary two ways: through commands (`import`, `exported`) and straight through SQL
// (`store`, `stored`). Checking the table directly keeps a fault in one command from hiding a
// fault in another.
class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        // The time and the current day are set separately. The day is what an entry imported
        // without a date is expected to get, 2024-03-09.
        app.clock().set_now(std::chrono::sys_days{2024y / 3 / 9} + 10h);
        app.clock().set_today(2024y / 3 / 9);
        // A fatal failure in `SetUp` makes GoogleTest skip the test body, so no test goes on with
        // a diary that was not set up.
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    }

    // Writes the row without going through the import under test. The texts are quoted but not
    // escaped, so a field given here must not contain a single quote.
    void store(const Json& fields) {
        std::string values;
        for (const char* column : columns) {
            // The first value opens with a bare quote and the later ones with a comma before it,
            // giving 'e1','原来的' and so on. The quotes already added keep `values` from being empty
            // after the first round, even if a field is empty.
            values += (values.empty() ? "'" : ",'") + fields[column].get<std::string>() + "'";
        }
        app.sql(("INSERT INTO diary_entries VALUES (" + values + ")").c_str());
    }

    // Sorting by id makes the result independent of the order of insertion, so expected lists must
    // be written in id order, as in e0, e1, e2.
    std::vector<std::string> stored() {
        return app.rows("SELECT * FROM diary_entries ORDER BY id");
    }

    // The document travels as one string argument, not as nested JSON, so broken text can be
    // handed over as well.
    Reply import(const std::string& json) { return app.call("import_data", {{"json", json}}); }

    std::string exported() {
        // The payload is a JSON string that contains the document, so one parse takes off the
        // outer quoting and yields the document's own text. The check is an EXPECT because the
        // ASSERT macros need a function that returns void.
        const Reply reply = app.call("export_data");
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        return Json::parse(reply.payload).get<std::string>();
    }

    // Empties the diary and starts it again, as a person moving to a new one would.
    void start_over() {
        // The password has to be set again after the wipe before the next import, and the empty
        // entry list confirms that nothing is left for that import to merge with.
        ASSERT_EQ(app.call("wipe_all_data"), resolved("null"));
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
        ASSERT_EQ(app.call("get_entries"), resolved("[]"));
    }

    TestApp app;
};

// Each member of every object in a new order, the same for a given seed.
OrderedJson shuffled(const OrderedJson& value, std::mt19937& random) {
    // Items keep their places in an array, so the entries stay in document order while the members
    // inside each of them move.
    if (value.is_array()) {
        OrderedJson result = OrderedJson::array();
        for (const auto& item : value) {
            result.push_back(shuffled(item, random));
        }
        return result;
    }
    // Texts, numbers, booleans and null have no members to move and end the recursion.
    if (!value.is_object()) {
        return value;
    }
    std::vector<std::string> keys;
    for (const auto& [key, item] : value.items()) {
        keys.push_back(key);
    }
    // The generator is passed by reference and moves on with each shuffle, so the two shuffled
    // cases below draw different random numbers from one seed.
    std::ranges::shuffle(keys, random);
    // An ordered object writes its members in the order of insertion. A plain `Json` would sort
    // them by name and undo the shuffle.
    OrderedJson result = OrderedJson::object();
    for (const std::string& key : keys) {
        result[key] = shuffled(value[key], random);
    }
    return result;
}

// Three entries cover fields full of characters that need escaping, fields given as empty texts,
// and fields left out. Each layout of their export is imported twice: the first time has to
// restore both the document and the rows, the second has to find nothing to do.
TEST_F(Import, AnExportImportedIntoAnEmptyDiaryExportsTheSameDocumentInAnyLayout) {
    // clang-format off
    const Json requests[] = {
        {{"title", "标题 \"引号\""}, {"content", "line 1\ntab\tback\\slash\u0001 😊 </script>"},
         {"mood", "😢"}, {"weather", "🌧️"}, {"tags", "a,b"}, {"date", "2024-03-01"}},
        {{"title", ""}, {"content", ""}, {"mood", ""}, {"weather", ""}, {"tags", ""}, {"date", ""}},
        {{"title", "默认"}, {"content", "没有给出的字段"}},
    };
    // clang-format on
    for (const Json& request : requests) {
        ASSERT_EQ(app.call("create_entry", {{"req", request}}).outcome, Reply::Outcome::Resolved);
        // Moves the clock from 10:00:00 to 11:00:00.123456 and then 12:00:00.246912, so the
        // entries are created at different times, two of them with a fraction of a second.
        app.clock().set_now(app.clock().now() + 1h + 123456us);
    }
    // Document and rows are both taken before the first wipe, as they are what each case below is
    // measured against.
    const std::string original = exported();
    const std::vector<std::string> original_rows = stored();

    std::mt19937 random(20240309);
    const OrderedJson parsed = OrderedJson::parse(original);
    std::string crlf = original;
    // The search resumes two characters on, behind the pair just written. One character on it
    // would find the same line feed again and never end. Line breaks inside texts are written as
    // escapes in JSON, so this changes the layout alone.
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.replace(at, 1, "\r\n");
    }
    struct Case {
        const char* what;
        std::string json;
    };
    // clang-format off
    const Case cases[] = {
        {"as exported",                     original},
        {"on one line, members shuffled",   shuffled(parsed, random).dump()},
        {"tabs, members shuffled",          shuffled(parsed, random).dump(1, '\t')},
        {"CRLF line ends",                  crlf},
        {"after a byte order mark",         "\xEF\xBB\xBF" + original},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        EXPECT_EQ(import(c.json), resolved(R"({"added":3,"updated":0,"unchanged":0})"));
        EXPECT_EQ(exported(), original);
        EXPECT_EQ(stored(), original_rows);
        // The second import meets entries with the same ids and the same `updated_at`, so all
        // three count as unchanged.
        EXPECT_EQ(import(c.json), resolved(R"({"added":0,"updated":0,"unchanged":3})"));
        EXPECT_EQ(stored(), original_rows);
    }
}

// Each case starts from `kept` alone. The variants that must lose carry the title "x", so a wrong
// overwrite shows up in the rows as well as in the counts.
TEST_F(Import, EntriesMergeByIdAndAKnownOneChangesOnlyForALaterUpdate) {
    // Stored with a fraction of a second, so that times written with and without one meet.
    const Json kept = entry("e1", "原来的");
    const Json fresh = entry("e2", "新的一篇");
    const Json first_id = entry("e0", "排在前面的");
    const Json later =
        with(kept, {{"title", "改过的"}, {"updated_at", "2024-03-10T00:00:00+00:00"}});
    // A later time is enough to count as an update, even when no other field differs.
    const Json only_time_later = with(kept, {{"updated_at", "2024-03-09T09:00:01+00:00"}});
    // One millisecond, .501 against .500, has to be enough for the new title to be taken.
    const Json a_millisecond_later =
        with(kept, {{"title", "x"}, {"updated_at", "2024-03-09T09:00:00.501+00:00"}});
    const Json earlier = with(kept, {{"title", "x"}, {"updated_at", "2024-03-01T00:00:00+00:00"}});
    // Written without a fraction, 09:00:00 lies before the stored 09:00:00.500, so the entry must
    // lose.
    const Json half_a_second_earlier =
        with(kept, {{"title", "x"}, {"updated_at", "2024-03-09T09:00:00+00:00"}});
    // An equal time does not count as later, so the stored row wins although three fields differ.
    const Json same_time = with(kept, {{"title", "x"}, {"content", "y"}, {"created_at", "z"}});
    // `rows` is the whole table expected afterwards, in id order. Entries are compared with what
    // earlier ones of the same document left behind: for {later, kept} the first updates e1 and
    // the second is then older than the row, giving one updated and one unchanged. For {fresh,
    // fresh} the first is added and the second finds it there.
    struct Case {
        const char* what;
        std::vector<Json> entries;
        const char* counts;
        std::vector<Json> rows;
    };
    // clang-format off
    const Case cases[] = {
        {"no entries",                  {},                         R"({"added":0,"updated":0,"unchanged":0})", {kept}},
        {"a new id",                    {fresh},                    R"({"added":1,"updated":0,"unchanged":0})", {kept, fresh}},
        {"identical",                   {kept},                     R"({"added":0,"updated":0,"unchanged":1})", {kept}},
        {"changed and later",           {later},                    R"({"added":0,"updated":1,"unchanged":0})", {later}},
        {"only updated_at later",       {only_time_later},          R"({"added":0,"updated":1,"unchanged":0})", {only_time_later}},
        {"a millisecond later",         {a_millisecond_later},      R"({"added":0,"updated":1,"unchanged":0})", {a_millisecond_later}},
        {"changed and earlier",         {earlier},                  R"({"added":0,"updated":0,"unchanged":1})", {kept}},
        {"half a second earlier",       {half_a_second_earlier},    R"({"added":0,"updated":0,"unchanged":1})", {kept}},
        {"changed at the same time",    {same_time},                R"({"added":0,"updated":0,"unchanged":1})", {kept}},
        {"twice, the later one last",   {kept, later},              R"({"added":0,"updated":1,"unchanged":1})", {later}},
        {"twice, the later one first",  {later, kept},              R"({"added":0,"updated":1,"unchanged":1})", {later}},
        {"a new id twice",              {fresh, fresh},             R"({"added":1,"updated":0,"unchanged":1})", {kept, fresh}},
        {"one of each",                 {first_id, later, fresh},   R"({"added":2,"updated":1,"unchanged":0})", {first_id, later, fresh}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the table alone leaves the password and the unlocked state from `SetUp` in
        // place.
        app.sql("DELETE FROM diary_entries");
        store(kept);
        EXPECT_EQ(import(document(c.entries)), resolved(c.counts));
        std::vector<std::string> expected;
        for (const Json& fields : c.rows) {
            expected.push_back(row(fields));
        }
        EXPECT_EQ(stored(), expected);
    }
}

// A missing member and a null one must give the same result, while an empty text is a value of its
// own and stays empty.
TEST_F(Import, FieldsLeftOutOrNullGetTheDefaultsOfANewEntry) {
    Json absent = entry("absent", "没有可选字段");
    for (const char* field : {"mood", "weather", "tags", "date"}) {
        absent.erase(field);
    }
    Json nulls = entry("nulls", "可选字段为 null");
    for (const char* field : {"mood", "weather", "tags", "date"}) {
        nulls[field] = nullptr;
    }
    const Json empty = with(entry("empty", "空文本照存"),
                            {{"mood", ""}, {"weather", ""}, {"tags", ""}, {"date", ""}});
    EXPECT_EQ(import(document({absent, nulls, empty})),
              resolved(R"({"added":3,"updated":0,"unchanged":0})"));
    // `entry` itself uses other values, the mood 😢 and the date 2024-03-08, so these can come from
    // nowhere but the import's defaults. The date is the day set in `SetUp`.
    const Json defaults = {{"mood", "😊"}, {"weather", "☀️"}, {"tags", ""}, {"date", "2024-03-09"}};
    // The rows come back in id order, absent, empty, nulls, and not in the order of the document.
    EXPECT_EQ(stored(), (std::vector<std::string>{row(with(absent, defaults)), row(empty),
                                                  row(with(nulls, defaults))}));
}

// Several documents put a valid new entry, or also a later version of the stored e1, before the
// faulty one. If the import kept what came before the fault, the row comparison would show an
// extra n1 or a changed e1.
TEST_F(Import, ADocumentThatIsNotAWholeExportChangesNothingAndSaysWhere) {
    store(entry("e1", "原来的"));
    const Json good = entry("n1", "本该导入的");
    const Json later = with(entry("e1", "改过的"), {{"updated_at", "2024-03-10T00:00:00+00:00"}});
    const auto without = [&](const char* field) {
        Json fields = entry("n2", "缺字段");
        fields.erase(field);
        return fields;
    };
    // Replaces one field of a complete entry. Null is a fault for a required field such as `id`,
    // unlike for the four optional ones.
    const auto set = [&](const char* field, const Json& value) {
        return with(entry("n2", "错类型"), {{field, value}});
    };
    // Brackets nested 100,000 deep and closed again are well-formed JSON, so the answer has to
    // name the field with the wrong type. A reader that called itself for each level could run out
    // of stack here.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // `named` lists the pieces that the message must contain, with entries counted from 1: in
    // {good, later, "x"} the fault is at 第 3 条. A document dumped a second time is valid JSON
    // whose top value is a string, so its message names `diary_entries` and not JSON.
    struct Case {
        std::string json;
        std::vector<std::string> named;
    };
    // clang-format off
    const Case cases[] = {
        {"not json at all",                                     {"JSON"}},
        {"",                                                    {"JSON"}},
        {document({good}) + " trailing",                        {"JSON"}},
        {document({good}).substr(0, 40),                        {"JSON"}},
        {"[]",                                                  {"diary_entries"}},
        {"{}",                                                  {"diary_entries"}},
        {"null",                                                {"diary_entries"}},
        {R"({"entries": []})",                                  {"diary_entries"}},
        {Json(document({good})).dump(),                         {"diary_entries"}},
        {R"({"diary_entries": {}})",                            {"diary_entries"}},
        {R"({"diary_entries": "[]"})",                          {"diary_entries"}},
        {R"({"diary_entries": null})",                          {"diary_entries"}},
        {document({1}),                                         {"第 1 条"}},
        {document({good, later, "x"}),                          {"第 3 条"}},
        {document({good, nullptr}),                             {"第 2 条"}},
        {document({good, Json::array()}),                       {"第 2 条"}},
        {document({good, without("id")}),                       {"第 2 条", "id"}},
        {document({without("title")}),                          {"第 1 条", "title"}},
        {document({good, later, without("content")}),           {"第 3 条", "content"}},
        {document({good, without("created_at")}),               {"第 2 条", "created_at"}},
        {document({good, without("updated_at")}),               {"第 2 条", "updated_at"}},
        {document({good, set("id", nullptr)}),                  {"第 2 条", "id"}},
        {document({good, set("title", 1)}),                     {"第 2 条", "title"}},
        {document({good, set("content", true)}),                {"第 2 条", "content"}},
        {document({good, set("created_at", Json::array({"2024"}))}),         {"第 2 条", "created_at"}},
        {document({good, set("updated_at", Json::object({{"t", 1}}))}),       {"第 2 条", "updated_at"}},
        {document({good, set("mood", 1.5)}),                    {"第 2 条", "mood"}},
        {document({good, set("weather", false)}),              {"第 2 条", "weather"}},
        {document({good, set("tags", Json::array({"a", "b"}))}),             {"第 2 条", "tags"}},
        {document({good, set("date", 20240309)}),               {"第 2 条", "date"}},
        {R"({"diary_entries": [{"id": "n3", "title": )" + deep + "}]}", {"第 1 条", "title"}},
    };
    // clang-format on
    const std::vector<std::string> before = stored();
    // Nothing is reset between the cases, since each refusal must leave the table as it was before
    // the first one.
    for (const Case& c : cases) {
        // The cut keeps the 200,000 brackets of the deep case out of the failure output.
        SCOPED_TRACE(c.json.substr(0, 300));
        const Reply reply = import(c.json);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected);
        EXPECT_TRUE(reply.payload.starts_with("导入失败: ")) << reply.payload;
        for (const std::string& named : c.named) {
            EXPECT_NE(reply.payload.find(named), std::string::npos) << reply.payload;
        }
        EXPECT_EQ(stored(), before);
    }
}

// Entries are stored while the rest of the document is still being read, so these documents have
// hundreds of entries written by the time their fault, or a second list, is read.
TEST_F(Import, EntriesStoredBeforeALaterFaultOrALaterListDoNotCount) {
    store(entry("e1", "原来的"));
    std::vector<Json> many;
    for (int i = 0; i < 1000; ++i) {
        many.push_back(entry("m" + std::to_string(i), "第" + std::to_string(i) + "篇"));
    }
    const Json fresh = entry("n1", "新的");
    // The text is put together by hand because a `Json` object cannot hold the same member twice.
    // A plain literal given as `second` turns into a JSON string, so "{}" ends up in the document
    // as a quoted text, which is not an array.
    const auto two_lists = [](const std::vector<Json>& first, const Json& second) {
        return R"({"diary_entries": )" + Json(first).dump() + R"(, "diary_entries": )" +
               second.dump() + "}";
    };
    // The fault follows 1000 good entries, hence the 1001 in the expected message. In a second
    // list the count begins again at 1.
    std::vector<Json> then_faulty = many;
    then_faulty.push_back(with(fresh, {{"title", 1}}));
    const std::vector<std::string> before = stored();

    // clang-format off
    const std::pair<std::string, std::string> refused[] = {
        {document(then_faulty),                        "第 1001 条日记的字段 title"},
        {two_lists(many, "[]") + "x",                  "不是有效的 JSON"},
        {two_lists(many, "{}"),                        "diary_entries 应为数组"},
        {two_lists(many, Json::array({1})),            "第 1 条日记不是对象"},
    };
    // clang-format on
    for (const auto& [json, reason] : refused) {
        SCOPED_TRACE(reason);
        const Reply reply = import(json);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected);
        EXPECT_NE(reply.payload.find(reason), std::string::npos) << reply.payload;
        EXPECT_EQ(stored(), before);
    }

    // The second list replaces the first, as the last of two equal members does in the JSON
    // library. The 1000 entries of the first must appear neither in the counts nor in the table.
    EXPECT_EQ(import(two_lists(many, Json::array({fresh}))),
              resolved(R"({"added":1,"updated":0,"unchanged":0})"));
    EXPECT_EQ(stored(), (std::vector<std::string>{row(entry("e1", "原来的")), row(fresh)}));
}

TEST_F(Import, AFailureWhileWritingUndoesTheWholeImport) {
    store(entry("e1", "原来的"));
    // Makes SQLite refuse the insertion of one particular id, while other insertions and updates
    // still work.
    app.sql(
        "CREATE TRIGGER refuse BEFORE INSERT ON diary_entries WHEN NEW.id = 'boom' BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    const std::vector<std::string> before = stored();
    const Json later = with(entry("e1", "改过的"), {{"updated_at", "2024-03-10T00:00:00+00:00"}});
    // The addition of n1 and the update of e1 come before the refused entry, so both have to be
    // taken back.
    EXPECT_EQ(import(document({entry("n1", "新的"), later, entry("boom", "写不进去")})),
              rejected("数据库错误: refused"));
    EXPECT_EQ(stored(), before);

    // A fault of the document is the answer even when a write failed first.
    std::vector<Json> faulty(600, entry("boom", "写不进去"));
    // The 600 refused entries ahead of it make sure a write has failed by the time this one is
    // read, yet the message must name entry 601 and not the database error.
    faulty.push_back(with(entry("n2", "错类型"), {{"content", 1}}));
    const Reply reply = import(document(faulty));
    EXPECT_TRUE(reply.payload.starts_with("导入失败: 第 601 条日记")) << reply.payload;
    EXPECT_EQ(stored(), before);

    // The trigger is still there, but nothing in this document sets it off. The counts also show
    // that the earlier attempts left no trace: a surviving n1 or a surviving update of e1 would be
    // counted as unchanged.
    EXPECT_EQ(import(document({entry("n1", "新的"), later})),
              resolved(R"({"added":1,"updated":1,"unchanged":0})"));
}

}  // namespace
}  // namespace quillnest::testing
