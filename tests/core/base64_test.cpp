/*
 * Checks the base64 codec in both directions, with and without padding, and then the refusal of
 * text that is not canonical. Plain text goes in as a byte view and comes back as a string, so the
 * two can be compared. A failed decode carries a message, which is compared in full, offset
 * included.
 */
#include "crypto/base64.hpp"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

// The view owns nothing, so the text has to outlive it; the literals passed here do.
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string text_of(const SecretBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.bytes().data()), bytes.size()};
}

// The last two rows reach the symbols beyond letters and digits: ff fe fd splits into 63, 63, 59,
// 61, which is "//79".
TEST(Base64, EncodesAndDecodesBothFormsRoundTrip) {
    struct Case {
        const char* plain;
        const char* padded;
        const char* unpadded;
    };
    // clang-format off
    const Case cases[] = {
        {"",       "",         ""},
        {"f",      "Zg==",     "Zg"},
        {"fo",     "Zm8=",     "Zm8"},
        {"foo",    "Zm9v",     "Zm9v"},
        {"foob",   "Zm9vYg==", "Zm9vYg"},
        {"fooba",  "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79", "//79"},
        {"\xfb\xef", "++8=",   "++8"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(base64_encode(bytes_of(c.plain), Padding::Required), c.padded);
        EXPECT_EQ(base64_encode(bytes_of(c.plain), Padding::Forbidden), c.unpadded);
        const auto padded = base64_decode(c.padded, Padding::Required);
        ASSERT_TRUE(padded.has_value()) << padded.error();
        EXPECT_EQ(text_of(*padded), c.plain);
        const auto unpadded = base64_decode(c.unpadded, Padding::Forbidden);
        ASSERT_TRUE(unpadded.has_value()) << unpadded.error();
        EXPECT_EQ(text_of(*unpadded), c.plain);
    }
}

// Each text has one accepted spelling. In "Zh==" the h is 33, binary 100001; only its top two bits
// belong to the byte, and the rest, 0001, must be zero, as in "Zg==". Messages give byte values in
// decimal and offsets from 0.
TEST(Base64, RefusesAnythingButCanonicalText) {
    struct Case {
        const char* text;
        Padding padding;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"Zg",       Padding::Required,  "invalid length 2: not a multiple of 4"},
        {"Zg=",      Padding::Required,  "invalid length 3: not a multiple of 4"},
        {"Zh==",     Padding::Required,  "invalid last symbol 104 at offset 1: unused bits are not zero"},
        {"Zm9=",     Padding::Required,  "invalid last symbol 57 at offset 2: unused bits are not zero"},
        {"Z===",     Padding::Required,  "invalid padding at offset 1"},
        {"====",     Padding::Required,  "invalid padding at offset 0"},
        {"Zg==Zg==", Padding::Required,  "invalid padding at offset 2"},
        {"Zm 9",     Padding::Required,  "invalid byte 32 at offset 2"},
        {"Zm9\n",    Padding::Required,  "invalid byte 10 at offset 3"},
        {"Zm-_",     Padding::Required,  "invalid byte 45 at offset 2"},
        {"Zg==",     Padding::Forbidden, "invalid padding at offset 2"},
        {"Z",        Padding::Forbidden, "invalid length 1: a single symbol cannot end the text"},
        {"Zh",       Padding::Forbidden, "invalid last symbol 104 at offset 1: unused bits are not zero"},
        {"Zm9.",     Padding::Forbidden, "invalid byte 46 at offset 3"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = base64_decode(c.text, c.padding);
        // Has to stop the test here, since error() may only be read from a failed decode.
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), c.reason);
    }
}

}  // namespace
}  // namespace quillnest
