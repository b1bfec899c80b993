#include "sync/record_codec.hpp"

#include <limits>

namespace quillnest {

namespace {

using Json = nlohmann::json;

constexpr int payload_format = 1;

Json encode_write(const FieldWrite& write, DeviceTable& devices, FieldText text) {
    Json value = nullptr;
    if (write.value) {
        value = text == FieldText::Written ? Json(*write.value) : Json(true);
    }
    return Json::array(
        {std::move(value), write.stamp.ms, write.stamp.counter, devices.index(write.stamp.device)});
}

Json encode_vector(const VersionVector& vector, DeviceTable& devices) {
    Json readings = Json::array();
    for (const auto& [device, reading] : vector.readings()) {
        readings.push_back(Json::array({devices.index(device), reading.ms, reading.counter}));
    }
    return readings;
}

Decoded<std::string> device_at(const Json& value, const DeviceTable& devices) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= devices.ids().size()) {
        return std::unexpected("设备编号无效");
    }
    return devices.ids().at(value.get<std::size_t>());
}

Decoded<std::int64_t> milliseconds(const Json& value) {
    if (!value.is_number_integer()) {
        return std::unexpected("时间戳无效");
    }
    return value.get<std::int64_t>();
}

Decoded<std::uint32_t> counter(const Json& value) {
    if (!value.is_number_unsigned() ||
        value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected("计数无效");
    }
    return value.get<std::uint32_t>();
}

Decoded<FieldWrite> decode_write(const Json& value, const DeviceTable& devices, FieldText text) {
    if (!value.is_array() || value.size() != 4) {
        return std::unexpected("字段格式无效");
    }
    FieldWrite write;
    const Json& stored = value[0];
    if (stored.is_string()) {
        write.value = stored.get<std::string>();
    } else if (text == FieldText::PresenceOnly && stored.is_boolean() && stored.get<bool>()) {
        write.value = std::string();
    } else if (!stored.is_null()) {
        return std::unexpected("字段值无效");
    }
    write.stamp.ms = TRY(milliseconds(value[1]));
    write.stamp.counter = TRY(counter(value[2]));
    write.stamp.device = TRY(device_at(value[3], devices));
    return write;
}

Decoded<VersionVector> decode_vector(const Json& value, const DeviceTable& devices) {
    if (!value.is_array()) {
        return std::unexpected("版本格式无效");
    }
    VersionVector vector;
    for (const Json& reading : value) {
        if (!reading.is_array() || reading.size() != 3) {
            return std::unexpected("版本格式无效");
        }
        vector.add(Stamp{.ms = TRY(milliseconds(reading[1])),
                         .counter = TRY(counter(reading[2])),
                         .device = TRY(device_at(reading[0], devices))});
    }
    return vector;
}

const Json* member(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

Decoded<const Json*> required(const Json& object, const char* name) {
    const Json* found = member(object, name);
    if (found == nullptr) {
        return std::unexpected(std::string("缺少 ") + name);
    }
    return found;
}

Decoded<DeviceTable> decode_devices(const Json& object) {
    const Json& ids = *TRY(required(object, "d"));
    if (!ids.is_array()) {
        return std::unexpected("设备表无效");
    }
    std::vector<std::string> table;
    for (const Json& id : ids) {
        if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
            return std::unexpected("设备表无效");
        }
        table.push_back(id.get<std::string>());
    }
    return DeviceTable(std::move(table));
}

Decoded<std::string> text_member(const Json& object, const char* name) {
    const Json& value = *TRY(required(object, name));
    if (!value.is_string()) {
        return std::unexpected(std::string(name) + " 无效");
    }
    return value.get<std::string>();
}

Decoded<Json> parse(std::string_view text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::unexpected("不是 JSON 对象");
    }
    return value;
}

}  // namespace

std::size_t DeviceTable::index(const std::string& device) {
    auto [place, added] = m_places.try_emplace(device, m_ids.size());
    if (added) {
        m_ids.push_back(device);
    }
    return place->second;
}

Json encode_record(const SyncRecord& record, DeviceTable& devices, FieldText text) {
    Json fields = Json::array();
    for (const FieldWrite& write : record.fields) {
        fields.push_back(encode_write(write, devices, text));
    }
    Json encoded = {{"id", record.id},
                    {"f", std::move(fields)},
                    {"c", encode_write(record.created, devices, FieldText::Written)},
                    {"u", encode_write(record.updated, devices, FieldText::Written)},
                    {"s", encode_vector(record.seen, devices)}};
    if (!record.deleted.empty()) {
        encoded["x"] = encode_vector(record.deleted, devices);
    }
    return encoded;
}

Decoded<SyncRecord> decode_record(const Json& value, const DeviceTable& devices, FieldText text) {
    if (!value.is_object()) {
        return std::unexpected("记录无效");
    }
    SyncRecord record;
    record.id = TRY(text_member(value, "id"));
    const Json& fields = *TRY(required(value, "f"));
    if (!fields.is_array() || fields.size() != sync_field_count) {
        return std::unexpected("字段数目无效");
    }
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        record.fields.at(index) = TRY(decode_write(fields[index], devices, text));
    }
    const Json* created = TRY(required(value, "c"));
    record.created = TRY(decode_write(*created, devices, FieldText::Written));
    const Json* updated = TRY(required(value, "u"));
    record.updated = TRY(decode_write(*updated, devices, FieldText::Written));
    if (!record.created.value || !record.updated.value) {
        return std::unexpected("时间无效");
    }
    const Json* seen = TRY(required(value, "s"));
    record.seen = TRY(decode_vector(*seen, devices));
    if (const Json* deleted = member(value, "x")) {
        record.deleted = TRY(decode_vector(*deleted, devices));
    }
    return record;
}

std::string encode_record_state(const SyncRecord& record) {
    DeviceTable devices;
    Json encoded = encode_record(record, devices, FieldText::PresenceOnly);
    encoded["d"] = devices.ids();
    return encoded.dump();
}

Decoded<SyncRecord> decode_record_state(std::string_view text) {
    const Json value = TRY(parse(text));
    const DeviceTable devices = TRY(decode_devices(value));
    return decode_record(value, devices, FieldText::PresenceOnly);
}

std::string encode_payload(const SyncPayload& payload) {
    DeviceTable devices;
    Json records = Json::array();
    for (const SyncRecord& record : payload.records) {
        records.push_back(encode_record(record, devices, FieldText::Written));
    }
    Json applied = Json::object();
    for (const auto& [device, sequence] : payload.applied) {
        applied[device] = sequence;
    }
    const Json encoded = {{"format", payload_format},         {"device_name", payload.device_name},
                          {"written_at", payload.written_at}, {"d", devices.ids()},
                          {"records", std::move(records)},    {"applied", std::move(applied)}};
    return encoded.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Decoded<SyncPayload> decode_payload(std::string_view text) {
    const Json value = TRY(parse(text));
    const Json& format = *TRY(required(value, "format"));
    if (format != payload_format) {
        return std::unexpected("格式版本不受支持");
    }
    SyncPayload payload;
    payload.device_name = TRY(text_member(value, "device_name"));
    payload.written_at = TRY(text_member(value, "written_at"));
    const DeviceTable devices = TRY(decode_devices(value));
    const Json& records = *TRY(required(value, "records"));
    if (!records.is_array()) {
        return std::unexpected("记录表无效");
    }
    for (const Json& record : records) {
        payload.records.push_back(TRY(decode_record(record, devices, FieldText::Written)));
    }
    const Json& applied = *TRY(required(value, "applied"));
    if (!applied.is_object()) {
        return std::unexpected("进度无效");
    }
    for (const auto& [device, sequence] : applied.items()) {
        if (!sequence.is_number_unsigned() ||
            sequence.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::unexpected("进度无效");
        }
        payload.applied[device] = sequence.get<std::int64_t>();
    }
    return payload;
}

}  // namespace quillnest
