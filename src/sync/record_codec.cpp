#include "sync/record_codec.hpp"

#include "base/byte_codec.hpp"

#include <algorithm>
#include <limits>

namespace quillnest {

namespace {

// Format 2 lists every deletion of a record, where format 1 held one vector for all of them.
// Format 3 is format 2 with each record's kind before it; a file is written in it only when it
// holds a template, so that files of entries alone read as they always did.
constexpr std::uint8_t kinds_format = 3;
// Format 2 lists every deletion of a record, where format 1 held one vector for all of them.
constexpr std::uint8_t payload_format = 2;
// Accepted when reading; encode_payload writes payload_format alone.
constexpr std::uint8_t single_deletion_format = 1;

Decoded<RecordKind> read_kind(ByteReader& in) {
    const std::uint8_t kind = TRY(in.byte());
    if (kind > static_cast<std::uint8_t>(RecordKind::Template)) {
        return std::unexpected("记录类型无效");
    }
    return static_cast<RecordKind>(kind);
}

// Whether the text of the six fields is written out, or only whether each still has one.
enum class FieldText { Written, PresenceOnly };

// How a field's write begins: its value erased, its text, or (in the local form) a value whose
// text is kept elsewhere.
enum class WriteTag : std::uint8_t { Erased = 0, Text = 1, Present = 2 };

// Lower bounds in bytes, so that no count read is trusted beyond what the bytes left could hold.
constexpr std::size_t smallest_device = 2;
// A device index, milliseconds and a counter, at least one byte each.
constexpr std::size_t smallest_reading = 3;
// The shortest write is an erased one: the tag byte, then milliseconds, counter and device index
// at a byte or more each, 1 + 3 = 4.
constexpr std::size_t smallest_write = 4;
// One byte for the id's length, the writes of the fields plus created and updated, and one count
// each for the seen vector and the first deletion. With six fields that is 1 + 8 * 4 + 2 = 35. The
// count of further deletions is left out because format 1 has none.
constexpr std::size_t smallest_record = 1 + (sync_field_count + 2) * smallest_write + 2;
constexpr std::size_t smallest_applied = 2;

// Device ids written once per document and named by their place in it, since every stamp
// carries one. A diary meets few devices, so a search along the list beats a map. The table
// holds views of the ids in the records written, which outlive it.
class DeviceTable {
  public:
    // New ids go at the end and none is removed, so an index already written keeps its meaning.
    // Asking for a, b and a again gives 0, 1 and 0.
    std::size_t index(std::string_view device) {
        const auto found = std::ranges::find(m_ids, device);
        if (found != m_ids.end()) {
            return static_cast<std::size_t>(found - m_ids.begin());
        }
        m_ids.push_back(device);
        return m_ids.size() - 1;
    }

    // Takes in every device the record's stamps name, in the order an encoder meets them, so
    // that the table can be written before the record.
    void gather(const SyncRecord& record) {
        for (const FieldWrite& write : record.fields) {
            index(write.stamp.device);
        }
        index(record.created.stamp.device);
        index(record.updated.stamp.device);
        gather(record.seen);
        for (const VersionVector& deletion : record.deletions) {
            gather(deletion);
        }
    }

    [[nodiscard]] const std::vector<std::string_view>& ids() const { return m_ids; }

  private:
    void gather(const VersionVector& vector) {
        for (const auto& [device, reading] : vector.readings()) {
            index(device);
        }
    }

    std::vector<std::string_view> m_ids;
};

// A record written out: its device table is gathered on the way, so the caller writes the
// records into one writer and the table into another.
class RecordEncoder {
  public:
    RecordEncoder(ByteWriter& out, DeviceTable& devices, FieldText text)
        : m_out(out), m_devices(devices), m_text(text) {}

    void record(const SyncRecord& record) {
        m_out.text(record.id);
        for (const FieldWrite& write : record.fields) {
            this->write(write, m_text);
        }
        // Created and updated keep their text in both forms, since the presence-only form covers
        // just the array of fields.
        this->write(record.created, FieldText::Written);
        this->write(record.updated, FieldText::Written);
        vector(record.seen);
        // The first deletion where a single vector always stood, the others after it.
        vector(record.deletions.empty() ? VersionVector() : record.deletions.front());
        // Counts the deletions after the first. Three deletions give one vector, the number 2 and
        // two more vectors; none gives an empty vector and the number 0.
        m_out.unsigned_number(record.deletions.empty() ? 0 : record.deletions.size() - 1);
        for (std::size_t index = 1; index < record.deletions.size(); ++index) {
            vector(record.deletions[index]);
        }
    }

  private:
    // The stamp follows whatever the tag says, so an erased field still tells when and by which
    // device it was erased.
    void write(const FieldWrite& write, FieldText text) {
        if (!write.value) {
            m_out.byte(static_cast<std::uint8_t>(WriteTag::Erased));
        } else if (text == FieldText::Written) {
            m_out.byte(static_cast<std::uint8_t>(WriteTag::Text));
            m_out.text(*write.value);
        } else {
            m_out.byte(static_cast<std::uint8_t>(WriteTag::Present));
        }
        m_out.signed_number(write.stamp.ms);
        m_out.unsigned_number(write.stamp.counter);
        m_out.unsigned_number(m_devices.index(write.stamp.device));
    }

    void vector(const VersionVector& vector) {
        m_out.unsigned_number(vector.readings().size());
        for (const auto& [device, reading] : vector.readings()) {
            m_out.unsigned_number(m_devices.index(device));
            m_out.signed_number(reading.ms);
            m_out.unsigned_number(reading.counter);
        }
    }

    // The writer and the table are borrowed and must outlive the encoder. Writing a stamp or a
    // vector may add devices to the table.
    ByteWriter& m_out;
    DeviceTable& m_devices;
    FieldText m_text;
};

void write_devices(ByteWriter& out, const DeviceTable& devices) {
    out.unsigned_number(devices.ids().size());
    for (const std::string_view id : devices.ids()) {
        out.text(id);
    }
}

Decoded<std::vector<std::string>> read_devices(ByteReader& in) {
    // The count sizes the reservation below, so it has to be checked against the bytes left before
    // it is used.
    const std::size_t count = TRY(in.count(smallest_device));
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string_view id = TRY(in.text());
        // Device ids are what new_device_id makes: 32 lower-case hexadecimal digits.
        if (id.size() != 32 || !std::ranges::all_of(id, [](char digit) {
                return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
            })) {
            return std::unexpected("设备表无效");
        }
        ids.emplace_back(id);
    }
    return ids;
}

Decoded<std::uint32_t> read_counter(ByteReader& in) {
    const std::uint64_t counter = TRY(in.unsigned_number());
    // The bytes can hold 64 bits but a stamp's counter has 32. A bare cast would turn 4294967296
    // into 0 and sort the reading before ones it came after.
    if (counter > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected("计数无效");
    }
    return static_cast<std::uint32_t>(counter);
}

// Reads one record from wherever the reader stands and leaves it just after that record. The text
// mode must be the one the record was encoded with.
class RecordDecoder {
  public:
    RecordDecoder(ByteReader& in, const std::vector<std::string>& devices, FieldText text,
                  Deletions deletions)
        : m_in(in), m_devices(devices), m_text(text), m_deletions(deletions) {}

    Decoded<SyncRecord> record() {
        SyncRecord record;
        record.id = std::string(TRY(m_in.text()));
        for (FieldWrite& field : record.fields) {
            field = TRY(write(m_text));
        }
        record.created = TRY(write(FieldText::Written));
        record.updated = TRY(write(FieldText::Written));
        // An erased write is valid for a field, but a record must have both of its times.
        if (!record.created.value || !record.updated.value) {
            return std::unexpected("时间无效");
        }
        record.seen = TRY(vector());
        // An empty first vector is how the encoder writes a record without deletions, so it is not
        // added as one.
        if (const VersionVector first = TRY(vector()); !first.empty()) {
            record.add_deletion(first);
        }
        // UnlessEnd works only when the record is the last thing in the bytes, as in
        // decode_record_state. Inside a payload more bytes follow, and those of the next record
        // would be taken for a deletion count.
        if (m_deletions == Deletions::All ||
            (m_deletions == Deletions::UnlessEnd && !m_in.at_end())) {
            // Even an empty vector takes one byte, its own count, hence the bound of 1.
            const std::size_t more = TRY(m_in.count(1));
            for (std::size_t index = 0; index < more; ++index) {
                record.add_deletion(TRY(vector()));
            }
        }
        return record;
    }

  private:
    Decoded<FieldWrite> write(FieldText text) {
        FieldWrite write;
        const std::uint8_t tag = TRY(m_in.byte());
        // A tag is accepted only in the form that writes it: Present in a payload, or Text in the
        // local form, falls through to the error below. Erased fits both forms and leaves the
        // value unset.
        if (tag == static_cast<std::uint8_t>(WriteTag::Text) && text == FieldText::Written) {
            write.value = std::string(TRY(m_in.text()));
        } else if (tag == static_cast<std::uint8_t>(WriteTag::Present) &&
                   text == FieldText::PresenceOnly) {
            // The empty string says that the field has a value whose text is not here. Leaving the
            // value unset would say that it was erased.
            write.value = std::string();
        } else if (tag != static_cast<std::uint8_t>(WriteTag::Erased)) {
            return std::unexpected("字段值无效");
        }
        write.stamp.ms = TRY(m_in.signed_number());
        write.stamp.counter = TRY(read_counter(m_in));
        write.stamp.device = TRY(device());
        return write;
    }

    Decoded<std::string> device() {
        const std::uint64_t index = TRY(m_in.unsigned_number());
        // Compared at the full 64 bits before the cast, so narrowing cannot turn a large index
        // into a valid one. With three devices, 0 to 2 pass.
        if (index >= m_devices.size()) {
            return std::unexpected("设备编号无效");
        }
        return m_devices[static_cast<std::size_t>(index)];
    }

    Decoded<VersionVector> vector() {
        VersionVector vector;
        const std::size_t count = TRY(m_in.count(smallest_reading));
        for (std::size_t index = 0; index < count; ++index) {
            Stamp reading;
            reading.device = TRY(device());
            reading.ms = TRY(m_in.signed_number());
            reading.counter = TRY(read_counter(m_in));
            // A device listed twice is not an error: add keeps the later reading, so (5, 1)
            // followed by (4, 9) stays (5, 1).
            vector.add(reading);
        }
        return vector;
    }

    ByteReader& m_in;
    const std::vector<std::string>& m_devices;
    FieldText m_text;
    Deletions m_deletions;
};

Decoded<void> expect_end(const ByteReader& in) {
    if (!in.at_end()) {
        return std::unexpected("数据末尾有多余的字节");
    }
    return {};
}

}  // namespace

std::string encode_record_state(const SyncRecord& record) {
    // One record's devices are known before it is written, so table and record share a buffer.
    DeviceTable devices;
    devices.gather(record);
    ByteWriter out;
    write_devices(out, devices);
    RecordEncoder(out, devices, FieldText::PresenceOnly).record(record);
    // An entry's state ends with its deletions, as it always did; a template's adds its kind.
    if (record.kind != RecordKind::Entry) {
        out.byte(static_cast<std::uint8_t>(record.kind));
    }
    return out.take();
}

Decoded<SyncRecord> decode_record_state(std::string_view bytes) {
    ByteReader in(bytes);
    const std::vector<std::string> devices = TRY(read_devices(in));
    SyncRecord record =
        TRY(RecordDecoder(in, devices, FieldText::PresenceOnly, Deletions::UnlessEnd).record());
    if (!in.at_end()) {
        record.kind = TRY(read_kind(in));
    }
    TRY(expect_end(in));
    return record;
}

std::string encode_payload(const SyncPayload& payload) {
    DeviceTable devices;
    ByteWriter records;
    records.unsigned_number(payload.records.size());
    RecordEncoder writer(records, devices, FieldText::Written);
    const bool kinds = std::ranges::any_of(
        payload.records, [](const SyncRecord& record) { return record.kind != RecordKind::Entry; });
    for (const SyncRecord& record : payload.records) {
        if (kinds) {
            records.byte(static_cast<std::uint8_t>(record.kind));
        }
        writer.record(record);
    }
    ByteWriter out;
    out.byte(kinds ? kinds_format : payload_format);
    out.text(payload.device_name);
    out.text(payload.written_at);
    write_devices(out, devices);
    std::string bytes = out.take();
    bytes += records.take();
    ByteWriter applied;
    applied.unsigned_number(payload.applied.size());
    for (const auto& [device, sequence] : payload.applied) {
        applied.text(device);
        applied.unsigned_number(static_cast<std::uint64_t>(sequence));
    }
    bytes += applied.take();
    return bytes;
}

Decoded<PayloadReader> PayloadReader::open(std::string_view bytes) {
    PayloadReader reader(bytes);
    const std::uint8_t format = TRY(reader.m_in.byte());
    if (format != kinds_format && format != payload_format && format != single_deletion_format) {
        return std::unexpected("格式版本不受支持");
    }
    reader.m_deletions = format == single_deletion_format ? Deletions::First : Deletions::All;
    reader.m_kinds = format == kinds_format;
    reader.m_device_name = std::string(TRY(reader.m_in.text()));
    reader.m_written_at = std::string(TRY(reader.m_in.text()));
    reader.m_devices = TRY(read_devices(reader.m_in));
    reader.m_left = TRY(reader.m_in.count(smallest_record));
    return reader;
}

Decoded<SyncRecord> PayloadReader::next() {
    if (m_left == 0) {
        return std::unexpected("记录已读完");
    }
    --m_left;
    const RecordKind kind = m_kinds ? TRY(read_kind(m_in)) : RecordKind::Entry;
    SyncRecord record =
        TRY(RecordDecoder(m_in, m_devices, FieldText::Written, m_deletions).record());
    record.kind = kind;
    return record;
}

Decoded<std::map<std::string, std::int64_t, std::less<>>> PayloadReader::applied() {
    // The applied map starts where the last record ends, so reading it earlier would take record
    // bytes for its count.
    if (m_left != 0) {
        return std::unexpected("记录未读完");
    }
    std::map<std::string, std::int64_t, std::less<>> applied;
    const std::size_t count = TRY(m_in.count(smallest_applied));
    for (std::size_t index = 0; index < count; ++index) {
        std::string device(TRY(m_in.text()));
        const std::uint64_t sequence = TRY(m_in.unsigned_number());
        // Sequences are signed in memory, and a larger number would come out of the cast negative.
        if (sequence > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::unexpected("进度无效");
        }
        // If a device appears twice, its last sequence wins.
        applied[std::move(device)] = static_cast<std::int64_t>(sequence);
    }
    TRY(expect_end(m_in));
    return applied;
}

Decoded<SyncPayload> decode_payload(std::string_view bytes) {
    PayloadReader reader = TRY(PayloadReader::open(bytes));
    SyncPayload payload{.device_name = reader.device_name(),
                        .written_at = reader.written_at(),
                        .records = {},
                        .applied = {}};
    // open checked this count against the bytes left, at smallest_record bytes each, so the
    // reservation stays in proportion to the input.
    payload.records.reserve(reader.records_left());
    while (reader.records_left() > 0) {
        payload.records.push_back(TRY(reader.next()));
    }
    payload.applied = TRY(reader.applied());
    return payload;
}

}  // namespace quillnest
