/*
 * Joins file, object path, field and reason into one message and also keeps the four apart, so a
 * caller can use them without taking the text to pieces.
 */
#include "engine/scenes/SceneFileError.h"

#include <utility>

namespace rf::engine {

// The base class is initialised first, so Compose reads the parameters before the members move
// from them.
SceneFileError::SceneFileError(std::string file, std::string objectPath, std::string field,
                               std::string reason)
    : std::runtime_error(Compose(file, objectPath, field, reason)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

std::string SceneFileError::Compose(const std::string& file, const std::string& objectPath,
                                    const std::string& field, const std::string& reason) {
    std::string text = "\"" + file + "\"";
    if (!objectPath.empty()) text += ": object \"" + objectPath + "\"";
    // The separator depends on whether an object was named: `"a.json": field "name": missing`
    // without one, `"a.json": object "UI", field "tag": ...` with one.
    if (!field.empty()) text += (objectPath.empty() ? ": field \"" : ", field \"") + field + "\"";
    return text + ": " + reason;
}

}  // namespace rf::engine
