#pragma once
// The scripts' own files in the persistent data folder: texts and bytes read and replaced whole,
// and removed. Names are the scripts'; one that would leave the folder (absolute, "..") is refused
// with an error line and nothing is read or written. The writers create no folders, and a write
// replaces the file only once it is complete.
#include <optional>
#include <string>

namespace rf {

class LocalFiles {
  public:
    // The file's text, "" when it does not exist (a UTF-8 byte order mark is not part of the text).
    static std::string ReadText(const std::string& name);
    // Nothing for an empty text; otherwise the file becomes the text as UTF-8 with a byte order mark.
    static void WriteText(const std::string& name, const std::string& text);
    // The file's bytes, none when it does not exist.
    static std::optional<std::string> ReadByte(const std::string& name);
    static void WriteByte(const std::string& name, const std::string& bytes);
    static void WriteByteAtPackedLocal(const std::string& name, const std::string& bytes);
    static void RemoveFile(const std::string& name);

  private:
    // The trimmed local path, or none (logged) for a refused name.
    static std::optional<std::string> PathOf(const std::string& name, const char* operation);
};

}  // namespace rf
