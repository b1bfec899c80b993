// A journal's small HTML as this diary's Markdown, and titles as one line of text.
#include "import/note_html.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quillnest {
namespace {

TEST(NoteHtml, TurnsTheTagsANoteUsesIntoMarkdownAndDropsTheRest) {
    struct Case {
        const char* html;
        const char* markdown;
    };
    // clang-format off
    const Case cases[] = {
        {"Great<br>day",                                  "Great\nday"},
        {"a<br/>b<br />c<BR>d",                           "a\nb\nc\nd"},
        {"<b>bold</b> and <i>it</i>, <strong>s</strong> <em>e</em>",
                                                          "**bold** and *it*, **s** *e*"},
        {"<b> spaced </b>out",                            "**spaced** out"},
        {"<b></b>x<i> </i>y",                             "x y"},
        {"<b>a<br></b>b",                                 "**a**\nb"},
        {"<ul><li>one</li><li> two</li></ul>after",       "- one\n- two\n\nafter"},
        {"intro<ol><li><b>x</b></li></ol>",               "intro\n- **x**"},
        {"<p>first</p><p>second</p>",                     "first\n\nsecond"},
        {"<div>a</div><div>b</div>",                      "a\n\nb"},
        {"typed\nlines\r\n\r\nkept",                      "typed\nlines\n\nkept"},
        {"a<br>\nb",                                      "a\nb"},
        {"<p>a</p>\n<p>b</p>",                            "a\n\nb"},
        {"<br><p>  lead</p>x<br><br>",                    "lead\n\nx"},
        {"<span style=\"color: red\">t</span><img src=x><h1>h</h1>",
                                                          "th"},
        {"&amp; &lt;b&gt; &quot;q&quot; &#39;s &apos; a&nbsp;b",
                                                          "& <b> \"q\" 's ' a b"},
        {"&#20320;&#x597D;&#X1F600;a&#10;b",              "你好😀a\nb"},
        {"a&#0;b&#xD800;c&#x110000;d&#99999999999;e",     "abcde"},
        {"AT&T &foo; &#xZZ; &; & x",                      "AT&T &foo; &#xZZ; &; & x"},
        {"a < b > c, x <y",                               "a < b > c, x <y"},
        {"2*3 = 6 # not a heading",                       "2*3 = 6 # not a heading"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(note_markdown(c.html), c.markdown);
    }
}

TEST(NoteHtml, ATitleIsOneLineOfPlainText) {
    struct Case {
        const char* html;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"  A <b>good</b> day  ",          "A good day"},
        {"one<br>two\nthree<p>four</p>",   "one two three four"},
        {"<ul><li>x</li><li>y</li></ul>",  "x y"},
        {"Fish &amp; chips&nbsp;",         "Fish & chips"},
        {"",                               ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(note_line(c.html), c.line);
    }
}

TEST(NoteHtml, TakesTimeInProportionToTheNote) {
    // Every '<' here opens what looks like a tag that no '>' ever closes.
    std::string unclosed;
    for (int i = 0; i < 200'000; ++i) {
        unclosed += "<a";
    }
    std::string marks;
    for (int i = 0; i < 200'000; ++i) {
        marks += "x" + std::string(8, ' ') + "</b>";
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(note_markdown(unclosed), unclosed);
    EXPECT_LE(note_markdown(marks).size(), marks.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace quillnest
