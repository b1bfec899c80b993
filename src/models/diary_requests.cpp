/*
 * Decodes the requests that create and update an entry. Both open the record and share
 * read_entry_fields for the common members, then ask the reader for missing required ones; the
 * first error ends the decoding.
 */
#include "models/diary_requests.hpp"

#include "base/result.hpp"

namespace quillnest {

namespace {

// The six fields both requests share, read after any leading fields of the caller's record.
Decoded<DiaryFields> read_entry_fields(const RecordReader& reader) {
    // Braced initializers run in the order written, so with several bad members the error for the
    // earliest one here is returned.
    DiaryFields fields{
        .title = TRY(reader.required_string("title")),
        .content = TRY(reader.required_string("content")),
        .mood = TRY(reader.optional_string("mood")),
        .weather = TRY(reader.optional_string("weather")),
        .tags = TRY(reader.optional_string("tags")),
        .date = TRY(reader.optional_string("date")),
    };
    return fields;
}

}  // namespace

Decoded<CreateDiaryRequest> decode_create_request(const nlohmann::json& value) {
    const RecordReader reader = TRY(RecordReader::open(value, "CreateDiaryRequest"));
    CreateDiaryRequest request = TRY(read_entry_fields(reader));
    // Only the required members are named; the other four may be absent and stay optional in the
    // result.
    if (auto missing = reader.missing({"title", "content"})) {
        return std::unexpected(std::move(*missing));
    }
    return request;
}

Decoded<UpdateDiaryRequest> decode_update_request(const nlohmann::json& value) {
    const RecordReader reader = TRY(RecordReader::open(value, "UpdateDiaryRequest"));
    // The id is read before the shared fields, so its error comes first.
    UpdateDiaryRequest request{
        .id = TRY(reader.required_string("id")),
        .fields = TRY(read_entry_fields(reader)),
    };
    if (auto missing = reader.missing({"id", "title", "content"})) {
        return std::unexpected(std::move(*missing));
    }
    return request;
}

}  // namespace quillnest
