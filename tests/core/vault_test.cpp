/*
 * Checks the master-password commands end to end: setup, lock and unlock run through a TestApp,
 * while plain SQL reads or overwrites the row of master_key that they work from. The helpers build
 * such a row from raw parts: forge_verifier makes the verifier, seal the wrapped key, and
 * plant_record writes them, so a test can spoil one part and keep the others valid. `slot` then
 * takes the data key out of the unlocked state, which shows that a reply of null also delivered
 * the right key. The Argon2 test stands apart and compares hashes with the reference library.
 */
#include "commands/lock_gate.hpp"
#include "crypto/argon2_hash.hpp"
#include "crypto/base64.hpp"
#include "crypto/key_derivation.hpp"
#include "test_support.hpp"

#include <argon2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <regex>

namespace quillnest::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// The span points into the text's own storage, so the text must outlive it. A temporary works as
// an argument, as in `bytes_of(b64(data_key))`, because it lives until the full expression ends.
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Counts up from `first`, modulo 256: `filled(3, 200)` gives 200, 201, 202, and `filled(32, 0xF0)`
// goes from 0xFF on to 0x00 halfway.
Bytes filled(std::size_t size, unsigned char first) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(first + i);
    }
    return bytes;
}

// The padded form, as the salt and encrypted_data_key columns hold it; the fields inside a
// verifier go without padding.
std::string b64(std::span<const unsigned char> bytes) {
    return base64_encode(bytes, Padding::Required);
}

// A verifier written the way another Argon2 implementation might write it: `header` is the
// text before the salt, `inputs` what the hash is really computed with.
std::string forge_verifier(std::string_view password, std::string_view header, Argon2Inputs inputs,
                           const Bytes& salt) {
    // The salt given here replaces whatever the caller left in `inputs`. The header is not
    // compared with the inputs, so a case can make the two disagree on purpose.
    inputs.salt = salt;
    const auto hash = argon2_hash(bytes_of(password), inputs);
    EXPECT_TRUE(hash.has_value());
    return std::string(header) + "$" + base64_encode(salt, Padding::Forbidden) + "$" +
           base64_encode(hash->bytes(), Padding::Forbidden);
}

// AES-256-GCM sealing of any plaintext: nonce + ciphertext + tag.
Bytes seal(std::span<const unsigned char> key, std::span<const unsigned char> plaintext,
           const Bytes& nonce) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    Bytes blob = nonce;
    // GCM does not pad, so the ciphertext is as long as the plaintext and the whole size is known
    // up front, with 16 bytes at the end for the tag.
    blob.resize(nonce.size() + plaintext.size() + 16);
    int written = 0;
    // No length goes with the nonce: OpenSSL takes 12 bytes for GCM by default, so the nonce must
    // have that size, and the key must have 32 bytes.
    EXPECT_EQ(
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()), 1);
    EXPECT_EQ(EVP_EncryptUpdate(context.get(), blob.data() + nonce.size(), &written,
                                plaintext.data(), static_cast<int>(plaintext.size())),
              1);
    // `written` still holds the ciphertext length when the offset is computed, and is overwritten
    // only by the call itself. GCM has no bytes left to put out here, but the call completes the
    // tag.
    EXPECT_EQ(EVP_EncryptFinal_ex(context.get(), blob.data() + nonce.size() + written, &written),
              1);
    // The tag can be fetched only after the final call.
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16,
                                  blob.data() + blob.size() - 16),
              1);
    return blob;
}

// Doubling a single quote is SQL's way to write one inside a string literal: it's becomes 'it''s'.
std::string sql_text(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

// The arguments follow the order of the columns, with the salt first, whereas `Case` below has the
// verifier first. All are strings, so a swap would compile. OR REPLACE lets the new row displace
// one it conflicts with.
void plant_record(TestApp& app, std::string_view salt, std::string_view verifier,
                  std::string_view encrypted_data_key) {
    app.sql(("INSERT OR REPLACE INTO master_key VALUES (1, " + sql_text(salt) + ", " +
             sql_text(verifier) + ", " + sql_text(encrypted_data_key) + ")")
                .c_str());
}

nlohmann::json password(std::string_view text) {
    return {{"password", text}};
}

std::vector<std::string> record(TestApp& app) {
    return app.rows("SELECT salt, verifier, encrypted_data_key FROM master_key");
}

// Copies the bytes out, so that a key taken now can be compared after the state has been locked or
// restarted. When require_unlocked gives no key the result is empty.
Bytes slot(TestApp& app) {
    const auto key = require_unlocked(app.state());
    return key ? Bytes(key->bytes().begin(), key->bytes().end()) : Bytes{};
}

// Two libraries compute Argon2 here, chosen by the shape of the inputs; whichever computes it,
// the bytes are the reference implementation's, or every stored verifier and key would stop
// opening.
TEST(Argon2, EveryShapeOfInputsGivesTheReferenceBytes) {
    struct Case {
        const char* name;
        Argon2Cost cost;
        std::size_t salt_bytes;
        std::size_t output_bytes;
        std::string_view password;
    };
    // clang-format off
    const Case cases[] = {
        {"production cost",          production_argon2_cost,                         16, 32, "正确的马 battery"},
        {"cheapest cost",            {.memory_kib = 8,    .passes = 1, .lanes = 1},  16, 32, "pw"},
        {"empty password",           {.memory_kib = 64,   .passes = 3, .lanes = 1},  16, 32, ""},
        {"longer output",            {.memory_kib = 64,   .passes = 1, .lanes = 1},  16, 64, "pw"},
        {"two lanes",                {.memory_kib = 64,   .passes = 2, .lanes = 2},  16, 32, "pw"},
        {"longer salt",              {.memory_kib = 64,   .passes = 2, .lanes = 1},  32, 32, "pw"},
        {"short output",             {.memory_kib = 64,   .passes = 2, .lanes = 1},  16, 8,  "pw"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes salt = filled(c.salt_bytes, 7);
        // Variant and version keep their defaults, so this pins those too: argon2id_hash_raw
        // computes Argon2id in version 0x13, and other defaults would give other bytes.
        const auto ours = argon2_hash(
            bytes_of(c.password), {.cost = c.cost, .salt = salt, .output_length = c.output_bytes});
        ASSERT_TRUE(ours.has_value());
        Bytes reference(c.output_bytes);
        // The C function takes the passes before the memory, the reverse of the order in
        // Argon2Cost.
        ASSERT_EQ(argon2id_hash_raw(c.cost.passes, c.cost.memory_kib, c.cost.lanes,
                                    c.password.data(), c.password.size(), salt.data(), salt.size(),
                                    reference.data(), reference.size()),
                  ARGON2_OK);
        EXPECT_EQ(Bytes(ours->bytes().begin(), ours->bytes().end()), reference);
    }
}

// Locking and restarting must not change the data key: each later unlock has to recover it from
// the stored row with the password.
TEST(Vault, SetupUnlocksAndEveryLaterUnlockGivesBackTheSameDataKey) {
    TestApp app;
    EXPECT_EQ(app.call("unlock", password("pw")), rejected("主密码未设置"));
    EXPECT_EQ(app.call("setup_master_password", password("pw")), resolved("null"));
    EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    EXPECT_EQ(app.call("check_has_master_password"), resolved("true"));
    const Bytes key = slot(app);
    // Without this check the comparisons below could pass with two empty keys.
    ASSERT_EQ(key.size(), 32U);

    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("unlock", password("pw")), resolved("null"));
    EXPECT_EQ(slot(app), key);
    // A new state on the same file starts locked, so the key can come only from the database this
    // time.
    app.restart();
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    EXPECT_EQ(app.call("unlock", password("pw")), resolved("null"));
    EXPECT_EQ(slot(app), key);
}

TEST(Vault, TheProductionRecordHasItsExactShape) {
    TestApp app(production_argon2_cost);
    ASSERT_EQ(app.call("setup_master_password", password("正确的密码 🔑")), resolved("null"));
    const auto stored = app.rows("SELECT id, salt, verifier, encrypted_data_key FROM master_key");
    ASSERT_EQ(stored.size(), 1U);
    // The lengths follow from the byte counts. A 16-byte salt takes 22 characters, plus "==" where
    // padding is used, and a 32-byte hash takes 43 without padding. The wrapped key seals the
    // 44-character Base64 text of a 32-byte key: 12 + 44 + 16 = 72 bytes, which make 96
    // characters.
    const std::regex shape(
        R"(1\|[A-Za-z0-9+/]{22}==\|\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$)"
        R"([A-Za-z0-9+/]{43}\|[A-Za-z0-9+/]{96})");
    EXPECT_TRUE(std::regex_match(stored[0], shape)) << stored[0];
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("unlock", password("正确的密码 🔑")), resolved("null"));
}

// Written by an earlier build and checked with an independent Argon2id and AES-GCM: stored
// records must keep unlocking.
TEST(Vault, AStoredRecordFromAnEarlierBuildStillUnlocks) {
    // The production cost is needed here because the record names a cost only for its verifier.
    // The key that unwraps the data key is derived at the cost the app was given.
    TestApp app(production_argon2_cost);
    plant_record(app, "TahGeRFGod0VSCT0OxZJVg==",
                 "$argon2id$v=19$m=19456,t=2,p=1$o36gIiq8ilpsrPdB182J6g$"
                 "ULG1Ok+4sPMXUji8hDZiI0FR1NHjpB0zF0urWhC4kAo",
                 "piyrPYxBfNEkPoKNGoIFF85z2daGbH41gpBmxio9UZcotLo9G3uWa3cVL5HQeBJM9Srp6hQERNU5zCtH"
                 "cGQ7fvjfGUnEULOB");
    EXPECT_EQ(app.call("unlock", password("秘密 pass")), resolved("null"));
    // The reply alone would not show which key came out; entries encrypted under the old key need
    // exactly this one.
    EXPECT_EQ(b64(slot(app)), "LNZue72YmUbL+zenxIap9L81F9dgF8GbgCStp1EOT4Y=");
}

// The same password on two databases must still give different salts, verifiers, wrapped keys and
// data keys.
TEST(Vault, TwoSetupsShareNothing) {
    TestApp first;
    TestApp second;
    ASSERT_EQ(first.call("setup_master_password", password("same")), resolved("null"));
    ASSERT_EQ(second.call("setup_master_password", password("same")), resolved("null"));
    const auto a = record(first);
    const auto b = record(second);
    ASSERT_EQ(a.size(), 1U);
    // The "|" that joins the columns occurs neither in Base64 nor in a verifier, so splitting
    // gives back the salt, the verifier and the wrapped key at 0, 1 and 2.
    const auto columns = [](const std::string& row) {
        std::vector<std::string> parts;
        std::stringstream stream(row);
        for (std::string part; std::getline(stream, part, '|');) {
            parts.push_back(part);
        }
        return parts;
    };
    const auto ca = columns(a[0]);
    const auto cb = columns(b[0]);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(ca[i], cb[i]) << "column " << i;
    }
    // Cutting at the last "$" drops the hash and leaves header and salt. The headers agree at
    // equal cost, so a difference comes from the salt.
    EXPECT_NE(ca[1].substr(0, ca[1].rfind('$')), cb[1].substr(0, cb[1].rfind('$')));  // salts
    // Sixteen Base64 characters are 12 bytes, exactly the nonce at the front. It is compared by
    // itself because the rest would differ anyway under different keys.
    EXPECT_NE(ca[2].substr(0, 16), cb[2].substr(0, 16));                              // nonces
    EXPECT_NE(slot(first), slot(second));
}

// Blanks are neither trimmed nor merged: one space opens neither a diary with an empty password
// nor one with two spaces.
TEST(Vault, EmptyAndBlankPasswordsAreOrdinaryPasswords) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", password("")), resolved("null"));
    app.restart();
    EXPECT_EQ(app.call("unlock", password(" ")), rejected("主密码错误"));
    EXPECT_EQ(app.call("unlock", password("")), resolved("null"));
    // This second setup replaces the password, which works because the unlock just before
    // succeeded.
    ASSERT_EQ(app.call("setup_master_password", password("  ")), resolved("null"));
    app.restart();
    EXPECT_EQ(app.call("unlock", password(" ")), rejected("主密码错误"));
    EXPECT_EQ(app.call("unlock", password("  ")), resolved("null"));
}

// Once a record exists, setup is a change of password. While locked it must be refused and leave
// the row exactly as it was.
TEST(Vault, ReplacingThePasswordNeedsTheUnlockedStateAndKeepsNothingOfTheOldOne) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", password("old")), resolved("null"));
    const auto old_record = record(app);
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("setup_master_password", password("new")), rejected("应用已锁定"));
    EXPECT_EQ(record(app), old_record);
    // Shows that the old password outlived the refused change, and brings about the unlocked state
    // that the next setup needs.
    EXPECT_EQ(app.call("unlock", password("old")), resolved("null"));

    EXPECT_EQ(app.call("setup_master_password", password("new")), resolved("null"));
    EXPECT_NE(record(app), old_record);
    EXPECT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("unlock", password("old")), rejected("主密码错误"));
    EXPECT_EQ(app.call("unlock", password("new")), resolved("null"));
}

// Both unlocks run while the state is already unlocked. The first fails at the verifier, the
// second only at the wrapped key, so the slot may be written only after the last check has passed.
TEST(Vault, AFailedUnlockLeavesTheSlotAsItWas) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", password("pw")), resolved("null"));
    const Bytes key = slot(app);
    EXPECT_EQ(app.call("unlock", password("wrong")), rejected("主密码错误"));
    EXPECT_EQ(slot(app), key);
    // "AAAA" is valid Base64 for three bytes, so it gets through decoding and is refused because
    // it cannot hold a 12-byte nonce.
    app.sql("UPDATE master_key SET encrypted_data_key = 'AAAA'");
    EXPECT_EQ(app.call("unlock", password("pw")), rejected("加密错误: 加密数据格式错误"));
    EXPECT_EQ(slot(app), key);
}

// Records written straight into the file, damaged or made by other Argon2 implementations, each
// answered in the order the checks run: verifier, salt, key derivation, then unwrapping.
TEST(Vault, ForgedAndDamagedRecordsAreAnsweredInTheOrderOfTheChecks) {
    const std::string pw = "correct horse";
    const Bytes kdf_salt = filled(16, 1);
    const Bytes verifier_salt = filled(16, 100);
    const Bytes nonce = filled(12, 200);
    const Bytes data_key = filled(32, 0x42);
    // The key the app will derive from the planted salt at TestApp's default cost. The verifier's
    // cost plays no part in it, which is why the case with m=32,t=3,p=2 still unwraps.
    const auto kek = derive_kek(bytes_of(pw), kdf_salt, cheap_argon2_cost);
    ASSERT_TRUE(kek.has_value());
    // Sealing with the right key lets even a wrong plaintext pass authentication, so that the
    // checks on its content are reached.
    const auto wrap = [&](std::span<const unsigned char> plaintext) {
        return b64(seal(kek->bytes(), plaintext, nonce));
    };
    const std::string good_salt = b64(kdf_salt);
    // The plaintext is the Base64 text of the data key, not its raw bytes; a case below seals raw
    // bytes and is refused as invalid UTF-8.
    const std::string good_key = wrap(bytes_of(b64(data_key)));
    const auto verifier = [&](std::string_view header, Argon2Inputs inputs) {
        return forge_verifier(pw, header, inputs, verifier_salt);
    };
    const Argon2Inputs cheap{.cost = cheap_argon2_cost};
    const std::string good_verifier = verifier("$argon2id$v=19$m=8,t=1,p=1", cheap);
    const Bytes flipped = [&] {
        Bytes blob = seal(kek->bytes(), bytes_of(b64(data_key)), nonce);
        // Byte 30 lies within the ciphertext, which fills bytes 12 to 55 of the 72. Nonce and tag
        // stay intact, and authentication has to notice the change.
        blob[30] ^= 0x01;
        return blob;
    }();

    struct Case {
        const char* name;
        std::string verifier;
        std::string salt;
        // The short sizes tried sit around the layout's borders: 11 bytes lack a whole nonce, 20
        // leave 8 after it where the tag needs 16, and 28 are a nonce and a tag with no
        // ciphertext, so it takes authentication to refuse them.
        std::string encrypted_data_key;
        // What is typed at unlock; it differs from `pw` only in the two wrong-password cases.
        std::string password;
        // Null means that the unlock succeeds and yields `data_key`; otherwise the exact refusal.
        const char* answer;
    };
    // Unusual verifiers that must still match come first. Next are those that do not match or
    // cannot be computed, answered like a wrong password, and then malformed ones, answered with a
    // parsing error. After these the verifier is good, and salt, wrapped key and plaintext are
    // spoiled in turn. The case with salt "!!" and a wrong password pins the order: the verifier
    // answers before the salt is decoded.
    const Case cases[] = {
        {"argon2i with other costs",
         verifier("$argon2i$v=19$m=32,t=3,p=2", {.variant = Argon2Variant::I, .cost = {32, 3, 2}}),
         good_salt, good_key, pw, nullptr},
        {"argon2d",
         verifier("$argon2d$v=19$m=16,t=1,p=1", {.variant = Argon2Variant::D, .cost = {16, 1, 1}}),
         good_salt, good_key, pw, nullptr},
        {"version 16",
         verifier("$argon2id$v=16$m=8,t=1,p=1", {.version = 0x10, .cost = cheap_argon2_cost}),
         good_salt, good_key, pw, nullptr},
        {"no version means 16",
         verifier("$argon2id$m=8,t=1,p=1", {.version = 0x10, .cost = cheap_argon2_cost}), good_salt,
         good_key, pw, nullptr},
        {"parameters in another order", verifier("$argon2id$v=19$p=1,t=1,m=8", cheap), good_salt,
         good_key, pw, nullptr},
        {"key id and associated data",
         verifier("$argon2id$v=19$m=8,t=1,p=1,keyid=AQID,data=BAUG",
                  {.cost = cheap_argon2_cost, .associated_data = Bytes{4, 5, 6}}),
         good_salt, good_key, pw, nullptr},
        {"16-byte hash",
         verifier("$argon2id$v=19$m=8,t=1,p=1", {.cost = cheap_argon2_cost, .output_length = 16}),
         good_salt, good_key, pw, nullptr},
        {"wrong password", good_verifier, good_salt, good_key, "correct horse ", "主密码错误"},
        {"wrong password and a damaged salt", good_verifier, "!!", good_key, "x", "主密码错误"},
        {"associated data left out", verifier("$argon2id$v=19$m=8,t=1,p=1,data=BAUG", cheap),
         good_salt, good_key, pw, "主密码错误"},
        {"another algorithm", "$scrypt$ln=15,r=8,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA", good_salt,
         good_key, pw, "主密码错误"},
        {"no hash field", "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ", good_salt, good_key, pw,
         "主密码错误"},
        {"no salt field", "$argon2id$v=19$m=8,t=1,p=1", good_salt, good_key, pw, "主密码错误"},
        {"unknown version", verifier("$argon2id$v=18$m=8,t=1,p=1", cheap), good_salt, good_key, pw,
         "主密码错误"},
        {"memory below what Argon2 allows", verifier("$argon2id$v=19$m=1,t=1,p=1", cheap),
         good_salt, good_key, pw, "主密码错误"},
        {"unknown parameter", verifier("$argon2id$v=19$m=8,t=1,p=1,x=1", cheap), good_salt,
         good_key, pw, "主密码错误"},
        {"not a PHC string", "plain text", good_salt, good_key, pw,
         "加密错误: 哈希解析失败: PHC string must start with '$'"},
        {"bad version", "$argon2id$v=01$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", good_salt, good_key,
         pw, "加密错误: 哈希解析失败: invalid version"},
        {"duplicate parameter", "$argon2id$v=19$m=8,m=8$c2FsdHNhbHQ$aGFzaGhhc2g", good_salt,
         good_key, pw, "加密错误: 哈希解析失败: duplicate parameter m"},
        {"hash that is not B64", "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA=", good_salt,
         good_key, pw, "加密错误: 哈希解析失败: invalid hash: invalid padding at offset 6"},
        {"extra field", good_verifier + "$x", good_salt, good_key, pw,
         "加密错误: 哈希解析失败: too many fields"},
        {"salt without its padding", good_verifier, good_salt.substr(0, 22), good_key, pw,
         "加密错误: invalid length 22: not a multiple of 4"},
        {"salt of four bytes", good_verifier, "AAAAAA==", good_key, pw,
         "加密错误: 密钥派生失败: Salt is too short"},
        {"wrapped key that is not Base64", good_verifier, good_salt, "%%%%", pw,
         "加密错误: Base64 解码失败: invalid byte 37 at offset 0"},
        {"wrapped key of 11 bytes", good_verifier, good_salt, b64(filled(11, 0)), pw,
         "加密错误: 加密数据格式错误"},
        {"wrapped key of 20 bytes", good_verifier, good_salt, b64(filled(20, 0)), pw,
         "加密错误: 解密失败: ciphertext is shorter than the authentication tag"},
        {"wrapped key of a nonce and a tag only", good_verifier, good_salt, b64(filled(28, 0)), pw,
         "加密错误: 解密失败: authentication failed"},
        {"one flipped bit", good_verifier, good_salt, b64(flipped), pw,
         "加密错误: 解密失败: authentication failed"},
        {"raw key bytes as plaintext", good_verifier, good_salt, wrap(filled(32, 0xF0)), pw,
         "加密错误: UTF-8 解码失败: invalid utf-8 sequence at byte 0"},
        {"plaintext that is not Base64", good_verifier, good_salt, wrap(bytes_of("not base64!")),
         pw, "加密错误: 数据密钥解码失败: invalid length 11: not a multiple of 4"},
        {"plaintext of 31 bytes", good_verifier, good_salt, wrap(bytes_of(b64(filled(31, 0)))), pw,
         "加密错误: 数据密钥长度错误"},
        {"plaintext of 33 bytes", good_verifier, good_salt, wrap(bytes_of(b64(filled(33, 0)))), pw,
         "加密错误: 数据密钥长度错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database and a locked state, so the is_unlocked check below
        // cannot see a key from an earlier case.
        TestApp app;
        plant_record(app, c.salt, c.verifier, c.encrypted_data_key);
        const Reply reply = app.call("unlock", password(c.password));
        if (c.answer == nullptr) {
            EXPECT_EQ(reply, resolved("null"));
            // A foreign verifier must not only be accepted but also lead to the planted key.
            EXPECT_EQ(slot(app), data_key);
        } else {
            EXPECT_EQ(reply, rejected(c.answer));
            EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
        }
    }
}

// Unlock answers an unreadable record as if no password had been set, while setup, which has to
// write, reports the database error.
TEST(Vault, ARecordThatCannotBeReadMeansNoMasterPassword) {
    TestApp app;
    // The salt is a blob here instead of text, which is enough to make the row unreadable; the
    // other two columns are ordinary text.
    app.sql("INSERT INTO master_key VALUES (1, x'00', 'v', 'k')");
    EXPECT_EQ(app.call("unlock", password("pw")), rejected("主密码未设置"));
    app.sql("DROP TABLE master_key");
    EXPECT_EQ(app.call("unlock", password("pw")), rejected("主密码未设置"));
    EXPECT_EQ(app.call("setup_master_password", password("pw")),
              rejected("数据库错误: no such table: master_key"));
    // A setup that could not store its record must not leave the state unlocked with a key that no
    // later run could recover.
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
}

}  // namespace
}  // namespace quillnest::testing
