/*
 * Turns an added photo into a JSON object, whose ordered type keeps the members as listed here.
 */
#include "models/added_photo.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const AddedPhoto& photo) {
    json = nlohmann::ordered_json{
        {"id", photo.id}, {"width", photo.width}, {"height", photo.height}, {"bytes", photo.bytes}};
}

}  // namespace quillnest
