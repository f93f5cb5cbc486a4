#pragma once
// Why a scene or prefab file was refused: the file, the object path inside it and the field, and the
// reason, in one message ("Start.json": object "UI/UILoading", field "Slider.value": expected a number).
#include <stdexcept>
#include <string>

namespace rf::engine {

class SceneFileError : public std::runtime_error {
  public:
    SceneFileError(std::string file, std::string objectPath, std::string field, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return objectPath_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

  private:
    static std::string Compose(const std::string& file, const std::string& objectPath,
                               const std::string& field, const std::string& reason);

    std::string file_;
    std::string objectPath_;
    std::string field_;
    std::string reason_;
};

}  // namespace rf::engine
