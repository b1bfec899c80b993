#pragma once

#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillnest {

// The six fields a person writes; what create_entry takes as its request.
struct DiaryFields {
    std::string title;
    std::string content;
    std::optional<std::string> mood;
    std::optional<std::string> weather;
    std::optional<std::string> tags;
    std::optional<std::string> date;
};

using CreateDiaryRequest = DiaryFields;

// The same fields for an existing entry, named by its identifier.
struct UpdateDiaryRequest {
    std::string id;
    DiaryFields fields;
};

Decoded<CreateDiaryRequest> decode_create_request(const nlohmann::json& value);
Decoded<UpdateDiaryRequest> decode_update_request(const nlohmann::json& value);

}  // namespace quillnest
