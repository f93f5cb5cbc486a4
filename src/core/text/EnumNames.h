#pragma once
// The names of an enumeration's values, kept as one table beside the enumeration: the script face
// publishes it, and readers of settings or dumps turn names back into values with it.
//
//     enum class EMode : int { Slow = 1, Fast = 2 };
//     inline constexpr auto MODE_NAMES = core::EnumNames<EMode>({{"Slow", EMode::Slow}, {"Fast",
//     EMode::Fast}});
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace rf::core {

template <typename E>
struct EnumName {
    const char* name;
    E value;
};

template <typename E, std::size_t N>
using EnumNameTable = std::array<EnumName<E>, N>;

template <typename E, std::size_t N>
constexpr EnumNameTable<E, N> EnumNames(const EnumName<E> (&entries)[N]) {
    return std::to_array(entries);
}

// The name of a value; null when the table has none.
template <typename E, std::size_t N>
constexpr const char* NameOf(const EnumNameTable<E, N>& table, E value) {
    for (const auto& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return nullptr;
}

// The value of a name; nothing when the table has no such name.
template <typename E, std::size_t N>
constexpr std::optional<E> ValueOf(const EnumNameTable<E, N>& table, std::string_view name) {
    for (const auto& entry : table) {
        if (name == entry.name) return entry.value;
    }
    return std::nullopt;
}

}  // namespace rf::core
