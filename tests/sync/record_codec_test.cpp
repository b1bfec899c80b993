// The binary form of change files, snapshots and the local state: what is written reads back
// the same, and bytes cut short, run on or bent read as a reason, never as a record.
#include "sync/record_codec.hpp"

#include "base/byte_codec.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillnest {
namespace {

constexpr const char* laptop = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* desktop = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

SyncRecord sample_record() {
    SyncRecord record;
    record.id = "5ab710f2-3280-45ae-b8ea-0c0f9f4ce2cd";
    const std::array<const char*, sync_field_count> values{"标题", "第一行\n第二行", "😊",
                                                           "☀️",    "旅行,家",        "2026-12-17"};
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        record.fields.at(index) = {.value = values.at(index),
                                   .stamp = {.ms = 1'765'950'000'000 + static_cast<int>(index),
                                             .counter = static_cast<std::uint32_t>(index),
                                             .device = index % 2 == 0 ? laptop : desktop}};
    }
    // An erased field, a stamp before 1970 and the largest counter all survive the trip.
    record.field(SyncField::Mood) = {.value = std::nullopt,
                                     .stamp = {.ms = -5, .counter = 0, .device = desktop}};
    record.field(SyncField::Tags).stamp.counter = std::numeric_limits<std::uint32_t>::max();
    record.created = {.value = "2026-12-17T06:19:00+00:00",
                      .stamp = {.ms = 1, .counter = 0, .device = laptop}};
    record.updated = {.value = "2026-12-17T07:00:00+00:00",
                      .stamp = {.ms = 2, .counter = 3, .device = desktop}};
    record.seen.add(record.updated.stamp);
    record.seen.add(record.created.stamp);
    // Two deletions, neither having seen all the other had.
    VersionVector first;
    first.add({.ms = -5, .counter = 0, .device = desktop});
    VersionVector second;
    second.add({.ms = 1, .counter = 0, .device = laptop});
    record.add_deletion(first);
    record.add_deletion(second);
    return record;
}

SyncPayload sample_payload() {
    SyncRecord tombstone = sample_record();
    tombstone.id = "0b8e8a52-3f7e-4b58-9c1a-1f4f1b7e2a10";
    for (FieldWrite& write : tombstone.fields) {
        write.value.reset();
    }
    return {.device_name = "书房的电脑",
            .written_at = "2026-12-17T06:19:00+00:00",
            .records = {sample_record(), tombstone},
            .applied = {{laptop, 7}, {desktop, std::numeric_limits<std::int64_t>::max()}}};
}

TEST(RecordCodec, PayloadsAndStatesReadBackAsWritten) {
    const SyncPayload payload = sample_payload();
    const auto decoded = decode_payload(encode_payload(payload));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->device_name, payload.device_name);
    EXPECT_EQ(decoded->written_at, payload.written_at);
    EXPECT_EQ(decoded->records, payload.records);
    EXPECT_EQ(decoded->applied, payload.applied);

    // The local form keeps whether a field has a value, never its text.
    const SyncRecord record = sample_record();
    const std::string state = encode_record_state(record);
    EXPECT_EQ(state.find("标题"), std::string::npos);
    const auto restored = decode_record_state(state);
    ASSERT_TRUE(restored.has_value()) << restored.error();
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        EXPECT_EQ(restored->fields.at(index).stamp, record.fields.at(index).stamp);
        EXPECT_EQ(restored->fields.at(index).value.has_value(),
                  record.fields.at(index).value.has_value());
    }
    EXPECT_EQ(restored->created, record.created);
    EXPECT_EQ(restored->seen, record.seen);
    EXPECT_EQ(restored->deletions, record.deletions);
}

// Files of entries alone are written in the format they always were; a file holding a template
// gives each record its kind, and an entry's local state never grows by it.
TEST(RecordCodec, TemplatesTravelAsRecordsOfTheirOwnKind) {
    SyncPayload payload = sample_payload();
    const std::string entries_only = encode_payload(payload);
    EXPECT_EQ(entries_only.front(), '\x02');
    SyncRecord template_record = sample_record();
    template_record.id = "9d1f3c1e-7a4b-4c2d-8e5f-6a7b8c9d0e1f";
    template_record.kind = RecordKind::Template;
    payload.records.push_back(template_record);
    const std::string with_template = encode_payload(payload);
    EXPECT_EQ(with_template.front(), '\x03');
    const auto decoded = decode_payload(with_template);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->records, payload.records);
    EXPECT_EQ(decoded->records.back().kind, RecordKind::Template);
    EXPECT_EQ(decoded->records.front().kind, RecordKind::Entry);
    for (std::size_t size = 0; size < with_template.size(); ++size) {
        EXPECT_FALSE(decode_payload(with_template.substr(0, size)).has_value())
            << "cut at " << size;
    }

    SyncRecord as_entry = template_record;
    as_entry.kind = RecordKind::Entry;
    const std::string entry_state = encode_record_state(as_entry);
    const std::string template_state = encode_record_state(template_record);
    EXPECT_EQ(template_state, entry_state + '\x01');
    EXPECT_EQ(decode_record_state(template_state)->kind, RecordKind::Template);
    EXPECT_EQ(decode_record_state(entry_state)->kind, RecordKind::Entry);
    // A kind this program does not know is no record of any kind.
    EXPECT_FALSE(decode_record_state(entry_state + '\x02').has_value());
}

TEST(RecordCodec, CutRunOnAndBentBytesReadAsAReason) {
    const std::string bytes = encode_payload(sample_payload());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(decode_payload(bytes.substr(0, size)).has_value()) << "cut at " << size;
    }
    EXPECT_FALSE(decode_payload(bytes + '\0').has_value());
    const std::string state = encode_record_state(sample_record());
    for (std::size_t size = 0; size < state.size(); ++size) {
        // A state cut after its first deletion is one written before deletions were listed.
        const auto cut = decode_record_state(state.substr(0, size));
        EXPECT_TRUE(!cut.has_value() || cut->deletions.size() == 1) << "cut at " << size;
    }
    // A state's marks and a payload's texts are not interchangeable.
    EXPECT_FALSE(decode_record_state(encode_payload(sample_payload())).has_value());

    std::string newer = bytes;
    newer[0] = 4;
    EXPECT_EQ(decode_payload(newer).error(), "格式版本不受支持");

    ByteWriter writer;
    writer.text("\xC3\x28");
    const std::string invalid_text = writer.take();
    EXPECT_FALSE(ByteReader(invalid_text).text().has_value());

    // A count larger than the bytes left, and a number longer than 64 bits.
    writer.unsigned_number(std::numeric_limits<std::uint64_t>::max());
    const std::string huge_count = writer.take();
    EXPECT_FALSE(ByteReader(huge_count).count(1).has_value());
    const std::string too_long = std::string(10, '\xFF') + '\x01';
    EXPECT_FALSE(ByteReader(too_long).unsigned_number().has_value());
}

TEST(ByteCodec, NumbersReadBackAtTheirLimits) {
    for (const std::int64_t value :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{63}, std::int64_t{-64},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        ByteWriter writer;
        writer.signed_number(value);
        const std::string bytes = writer.take();
        ByteReader reader(bytes);
        EXPECT_EQ(reader.signed_number(), value);
        EXPECT_TRUE(reader.at_end());
    }
    ByteWriter writer;
    writer.unsigned_number(std::numeric_limits<std::uint64_t>::max());
    const std::string bytes = writer.take();
    EXPECT_EQ(ByteReader(bytes).unsigned_number(), std::numeric_limits<std::uint64_t>::max());
}

TEST(RecordCodec, AReaderGivesEveryRecordInOrderAndChecksTheEnd) {
    const SyncPayload payload = sample_payload();
    const std::string bytes = encode_payload(payload);
    PayloadReader reader = *PayloadReader::open(bytes);
    EXPECT_EQ(reader.device_name(), payload.device_name);
    // The end is not read while records are left.
    EXPECT_FALSE(reader.applied().has_value());
    for (const SyncRecord& record : payload.records) {
        EXPECT_EQ(reader.next(), record);
    }
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_EQ(reader.applied(), payload.applied);

    // Cut in the last record: the first still reads, the second does not.
    const std::string cut = bytes.substr(0, bytes.size() - 100);
    PayloadReader cut_reader = *PayloadReader::open(cut);
    EXPECT_TRUE(cut_reader.next().has_value());
    EXPECT_FALSE(cut_reader.next().has_value());
}

}  // namespace
}  // namespace quillnest
