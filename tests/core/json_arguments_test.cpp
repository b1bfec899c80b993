/*
 * Holds the argument parser against nlohmann::json over a table of texts. Each text goes through
 * `scan_objects_of_strings`, to see whether the scanner takes it, and through `parse_arguments`,
 * whose result must equal the library's. A change in what the scanner accepts therefore shows up
 * separately from a change in the parsed value.
 */
#include "models/json_arguments.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace quillnest {
namespace {

// Each text is read by `parse_arguments` exactly as by the JSON library, whether the fast
// scanner takes it or hands it over.
TEST(ParseArguments, AgreesWithTheJsonLibraryWhetherOrNotTheScannerTakesTheText) {
    struct Case {
        std::string text;
        bool scanned;
    };
    // clang-format off
    const Case cases[] = {
        {R"({})",                                                      true},
        {" \t\r\n{ \"a\" : \"b\" , \"c\":\"\" }\n",                    true},
        {R"({"cmd":"import_data","args":{"json":"{\"x\":[1,\"\\n\"]}"}})", true},
        {R"({"a":"1","a":"2"})",                                       true},
        {R"({"esc":"\" \\ \/ \b \f \n \r \t"})",                        true},
        {"{\"中文\":\"今天下雨了 🌧️\"}",                                true},
        {R"({"a":{"b":{"c":{}}}})",                                    true},
        {R"({"a":"\u00e9"})",                                          false},
        {R"({"a":"\ud83d\ude00"})",                                    false},
        {R"({"a":1})",                                                 false},
        {R"({"a":null,"b":"c"})",                                      false},
        {R"({"a":["b"]})",                                             false},
        {R"(["a"])",                                                   false},
        {"\xEF\xBB\xBF{\"a\":\"b\"}",                                  false},
        {R"({"a":{"b":{"c":{"d":{"e":{"f":{"g":{"h":{}}}}}}}}})",      false},
        {R"({"a":"b",})",                                              false},
        {R"({"a":"b"} x)",                                             false},
        {R"({"a":"b")",                                                false},
        {R"({"a":"b)",                                                 false},
        {R"({"a":"\x"})",                                              false},
        {"{\"a\":\"tab\there\"}",                                      false},
        {"{\"a\":\"\xC3\"}",                                           false},
        {"{\"a\":\"\xED\xA0\x80\"}",                                   false},
        {"{\"a\":\"\xF0\x9F\x98\"}",                                   false},
        {"",                                                           false},
        {"{'a':'b'}",                                                  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto scanned = scan_objects_of_strings(c.text);
        EXPECT_EQ(scanned.has_value(), c.scanned);
        // The last argument turns exceptions off, so bad text yields a discarded value that can be
        // examined.
        const auto library = nlohmann::json::parse(c.text, nullptr, false);
        const auto parsed = parse_arguments(c.text);
        EXPECT_EQ(parsed.is_discarded(), library.is_discarded());
        // A discarded value does not compare equal even to another discarded one, so values are
        // compared just for texts the library accepts.
        if (!library.is_discarded()) {
            EXPECT_EQ(parsed, library);
        }
    }
}

}  // namespace
}  // namespace quillnest
