// The decoder process with real images: what is kept of a photo, what is refused and why, and
// that nothing a photo does to its decoder reaches the app.

#include "commands/photo_commands.hpp"
#include "media/photo_limits.hpp"
#include "test_images.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb white{255, 255, 255};

// Each test has its own app with the master password just set, which leaves the diary unlocked so
// that add_photo is allowed. The helpers go through the app's own command and media address, so a
// test covers the whole way from the bytes given to the copy served.
class PhotoDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    }

    // Returns the reply as it is, so that a test of a refusal can compare the whole message.
    Reply add_bytes(std::string_view bytes) {
        return app.call("add_photo", {{"data", image_data(bytes)}});
    }

    // A refusal is recorded as a failure and gives a null value, since its message is plain text
    // and not JSON to parse.
    Json added(std::string_view bytes) {
        const Reply reply = add_bytes(bytes);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        return reply.outcome == Reply::Outcome::Resolved ? Json::parse(reply.payload) : Json();
    }

    // An empty query reads the display copy and "?thumb" the thumbnail. The error is touched only
    // when the expectation fails, because the streamed part is not evaluated otherwise.
    std::string stored(const std::string& id, std::string_view query = "") {
        auto image = read_media(app.state(), "/media/" + id + std::string(query));
        EXPECT_TRUE(image.has_value()) << image.error().display();
        return image ? image->bytes : std::string();
    }

    // A folder that does not exist sets the error code and gives the end iterator, so it counts as
    // 0 files instead of throwing.
    std::size_t photo_files() {
        std::error_code error;
        const auto files = fs::directory_iterator(app.state().photos.folder(), error);
        return static_cast<std::size_t>(std::distance(files, fs::directory_iterator()));
    }

    TestApp app;
};

TEST_F(PhotoDecoding, EveryOrientationComesOutUpright) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const Json photo = added(oriented_jpeg(128, 64, orientation));
        // The size is the same for all eight, though orientations 5 to 8 involve a quarter turn
        // and so swap the sides.
        EXPECT_EQ(photo["width"], 128);
        EXPECT_EQ(photo["height"], 64);
        const std::string display = stored(photo["id"]);
        // Each point is the middle of one quarter of the 128 by 64 picture. The quarters differ in
        // colour, so a wrong turn or mirroring shows up in at least one of them. The comparison is
        // near and not exact because JPEG shifts colours a little.
        EXPECT_TRUE(near(pixel_at(display, 32, 16), red));
        EXPECT_TRUE(near(pixel_at(display, 96, 16), green));
        EXPECT_TRUE(near(pixel_at(display, 32, 48), blue));
        EXPECT_TRUE(near(pixel_at(display, 96, 48), white));
    }
}

TEST_F(PhotoDecoding, NothingButThePixelsIsKept) {
    const Json photo = added(oriented_jpeg(64, 32, 6));
    for (const std::string& copy : {stored(photo["id"]), stored(photo["id"], "?thumb")}) {
        EXPECT_FALSE(has_metadata(copy));
        // The raw bytes are searched as well, which does not depend on how has_metadata reads the
        // image.
        for (const std::string_view mark : {camera_mark, time_mark, std::string_view("Exif")}) {
            EXPECT_EQ(copy.find(mark), std::string::npos) << mark;
        }
    }
    // The files on the disk hold the same, and only this user may read them.
    for (const auto& file : fs::directory_iterator(app.state().photos.folder())) {
        EXPECT_EQ(read_bytes(file.path()).find(camera_mark), std::string::npos);
        struct stat status{};
        ASSERT_EQ(::stat(file.path().c_str(), &status), 0);
        // The mask drops the file type that st_mode also carries. The folder below needs 0700 and
        // not 0600, since entering a directory takes the execute bit.
        EXPECT_EQ(status.st_mode & 0777U, 0600U) << file.path();
    }
    struct stat folder{};
    ASSERT_EQ(::stat(app.state().photos.folder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777U, 0700U);
}

TEST_F(PhotoDecoding, SizesAreCappedAndNeverEnlarged) {
    // The longer side is capped at 2048 for display and 320 for the thumbnail, and the other side
    // follows in proportion, rounded to the nearest pixel. For 1000 by 3000 that is 1000 * 2048 /
    // 3000 = 682.67, so 683, and 1000 * 320 / 3000 = 106.67, so 107. A 200 by 100 picture is under
    // both caps and keeps its size.
    struct Case {
        int width, height;
        int display_width, display_height;
        int thumb_width, thumb_height;
    };
    // clang-format off
    const Case cases[] = {
        {4000, 3000, 2048, 1536, 320, 240},
        {1000, 3000,  683, 2048, 107, 320},
        { 200,  100,  200,  100, 200, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Json photo = added(quadrants(c.width, c.height, "jpeg"));
        EXPECT_EQ(photo["width"], c.display_width);
        EXPECT_EQ(photo["height"], c.display_height);
        const std::string display = stored(photo["id"]);
        // The reported byte count is that of the display copy alone, without the thumbnail.
        EXPECT_EQ(photo["bytes"], display.size());
        EXPECT_EQ(size_of(display).width, c.display_width);
        const Size thumb = size_of(stored(photo["id"], "?thumb"));
        EXPECT_EQ(thumb.width, c.thumb_width);
        EXPECT_EQ(thumb.height, c.thumb_height);
    }
}

TEST_F(PhotoDecoding, EveryAcceptedFormatIsStoredAsJpegOrWebp) {
    // Transparency decides the stored type, not the format that came in: JPEG has no alpha
    // channel, so pictures with one become WebP and the others JPEG.
    struct Case {
        const char* format;
        bool alpha;
        std::string_view type;
    };
    // clang-format off
    const Case cases[] = {
        {"jpeg", false, "image/jpeg"},
        {"png",  false, "image/jpeg"},
        {"png",  true,  "image/webp"},
        {"webp", false, "image/jpeg"},
        {"webp", true,  "image/webp"},
        {"gif",  false, "image/jpeg"},
        {"heic", false, "image/jpeg"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.alpha ? " with alpha" : ""));
        const Json photo = added(quadrants(128, 64, c.format, c.alpha));
        auto image = read_media(app.state(), "/media/" + photo["id"].get<std::string>());
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->type, c.type);
        EXPECT_EQ(size_of(image->bytes).width, 128);
        if (!c.alpha) {
            // Type and width alone would also pass for a blank picture, so the top left quarter
            // must still be red.
            EXPECT_TRUE(near(pixel_at(image->bytes, 32, 16), red));
        }
    }
}

TEST_F(PhotoDecoding, AFileIsReadByItsPathAndToldByItsBytes) {
    const TempDir folder;
    // A PNG named as a JPEG is a PNG; a text named as a JPEG is refused.
    const fs::path lying = folder.path() / "photo.jpg";
    write_bytes(lying, quadrants(50, 40, "png"));
    const Reply reply = app.call("add_photo", {{"path", lying.string()}});
    ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    EXPECT_EQ(Json::parse(reply.payload)["width"], 50);

    const fs::path text = folder.path() / "notes.jpg";
    write_bytes(text, "just some words, not a picture");
    // Refused by its size before a byte of it is read.
    const fs::path huge = folder.path() / "huge.jpg";
    write_bytes(huge, quadrants(40, 30, "jpeg"));
    // Growing the file keeps its real JPEG start, so one byte over the limit is the only thing
    // wrong with it.
    fs::resize_file(huge, photo_max_input_bytes + 1);
    // A named pipe with no writer, which a blocking open would wait on for ever.
    const fs::path pipe = folder.path() / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        Json args;
        std::string answer;
    };
    const Case cases[] = {
        {{{"path", text.string()}}, "图片无法读取: 不是 JPEG、PNG、WebP、HEIC 或 GIF 图片"},
        {{{"path", huge.string()}}, "图片无法读取: 文件超过 50 MB"},
        {{{"path", (folder.path() / "missing.jpg").string()}}, "图片无法读取: 找不到文件"},
        {{{"path", folder.path().string()}}, "图片无法读取: 不是普通文件"},
        {{{"path", pipe.string()}}, "图片无法读取: 不是普通文件"},
        {{{"data", image_data("")}}, "图片无法读取: 不是 JPEG、PNG、WebP、HEIC 或 GIF 图片"},
        {{{"data", "not base64!"}},
         "invalid args `data` for command `add_photo`: invalid value: not Base64 (invalid length "
         "11: not a multiple of 4)"},
        {{{"data", 7}},
         "invalid args `data` for command `add_photo`: invalid type: integer `7`, expected a "
         "string"},
        {Json::object(),
         "invalid args `path` for command `add_photo`: command add_photo missing required key "
         "path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        // Whole messages are compared. An argument of the wrong form is refused as invalid args
        // naming the command, while a readable argument with an unusable picture gets the photo
        // error. With neither argument given, the key reported missing is path.
        EXPECT_EQ(app.call("add_photo", c.args), rejected(c.answer));
    }
    // These are the display copy and the thumbnail of the one PNG accepted above; the refused
    // cases added nothing.
    EXPECT_EQ(photo_files(), 2U);
}

TEST_F(PhotoDecoding, BrokenAndHostileImagesAreRefusedAndChangeNothing) {
    const std::string jpeg = quadrants(400, 300, "jpeg");
    struct Case {
        const char* name;
        std::string bytes;
        std::string answer;
    };
    // clang-format off
    const Case cases[] = {
        {"decompression bomb", png_bomb(),                         "图片无法读取: 图片边长超过 16384 像素"},
        {"cut short",          jpeg.substr(0, jpeg.size() / 2),    "图片无法读取: 文件已损坏或不完整"},
        {"header only",        jpeg.substr(0, 20),                 "图片无法读取: 文件已损坏或不完整"},
        {"svg",                "<svg xmlns='http://www.w3.org/2000/svg'/>",
                                                                   "图片无法读取: 不是 JPEG、PNG、WebP、HEIC 或 GIF 图片"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first 20 bytes are enough to be recognised as a JPEG, so that case is refused as
        // damaged, while the SVG is refused as a format that is not accepted.
        EXPECT_EQ(add_bytes(c.bytes), rejected(c.answer));
    }
    EXPECT_EQ(photo_files(), 0U);
}

TEST_F(PhotoDecoding, ADecoderThatCrashesHangsOrBabblesLeavesTheAppRunning) {
    const TempDir folder;
    struct Case {
        const char* script;
        std::string answer;
    };
    // clang-format off
    const Case cases[] = {
        {"kill -SEGV $$",              "图片无法读取: 解码程序意外退出"},
        {"exit 3",                     "图片无法读取: 解码程序意外退出"},
        {"exec sleep 30",              "图片无法读取: 解码用时过长"},
        {"printf 'garbage'",           "图片无法读取: 解码程序的输出无效"},
        {"kill -XCPU $$",              "图片无法读取: 解码用时过长"},
    };
    // clang-format on
    const std::string jpeg = quadrants(40, 30, "jpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const fs::path program = folder.path() / "decoder";
        // The script reads all of its input before it misbehaves, so the photo can be handed over
        // in full and only the ending differs between cases. In the scripts, $$ is the shell's own
        // process id, and exec puts sleep in the shell's place, so that stopping the decoder
        // leaves no child behind.
        write_bytes(program, std::string("#!/bin/sh\ncat > /dev/null\n") + c.script + "\n");
        fs::permissions(program, fs::perms::owner_all);
        // Half a second is far below the 30 that the sleeping script would take. XCPU is the
        // signal for used-up processor time, so it is reported as too slow even though the script
        // ends at once.
        app.state().photo_decoder = PhotoDecoder(program, std::chrono::milliseconds(500));
        EXPECT_EQ(add_bytes(jpeg), rejected(c.answer));
        // Still being unlocked shows that the app both answers and has kept its state after the
        // failure.
        EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    }
    // A program that cannot be started has its own message, distinct from one that started and
    // then died.
    app.state().photo_decoder = PhotoDecoder(folder.path() / "no such program");
    EXPECT_EQ(add_bytes(jpeg), rejected("图片无法读取: 无法启动解码程序"));
    EXPECT_EQ(photo_files(), 0U);
}

TEST_F(PhotoDecoding, AddingNeedsTheDiaryUnlocked) {
    ASSERT_EQ(app.call("lock"), resolved("null"));
    // The picture itself is a good one, so the lock is the only reason left to refuse it.
    EXPECT_EQ(add_bytes(quadrants(40, 30, "jpeg")), rejected("应用已锁定"));
    EXPECT_EQ(photo_files(), 0U);
}

}  // namespace
}  // namespace quillnest::testing
