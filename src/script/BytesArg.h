#pragma once
// A bytes argument of a host function: scripts pass a Lua string or a ByteArray, host code a string
// or a span. A view, valid for the call it was given to.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/Stack.h"

namespace rf::script {

class BytesArg {
  public:
    BytesArg() = default;
    BytesArg(std::string_view bytes) : data_(bytes.data()), size_(bytes.size()) {}
    BytesArg(const std::string& bytes) : BytesArg(std::string_view(bytes)) {}
    BytesArg(const char* bytes) : BytesArg(std::string_view(bytes)) {}
    BytesArg(std::span<const std::uint8_t> bytes)
        : data_(reinterpret_cast<const char*>(bytes.data())), size_(bytes.size()) {}
    BytesArg(const std::vector<std::uint8_t>& bytes) : BytesArg(std::span<const std::uint8_t>(bytes)) {}

    std::string_view View() const { return {data_, size_}; }
    std::span<const std::uint8_t> Span() const {
        return {reinterpret_cast<const std::uint8_t*>(data_), size_};
    }
    std::size_t Size() const { return size_; }

  private:
    const char* data_ = "";
    std::size_t size_ = 0;
};

template <>
struct Stack<BytesArg> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return BytesScore::Score(L, idx); }
    static BytesArg Get(lua_State* L, int idx) { return BytesScore::View(L, idx); }
    static int Push(lua_State* L, const BytesArg& v) { return BytesScore::Push(L, v.Span()); }
};

}  // namespace rf::script
