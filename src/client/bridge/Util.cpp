/*
 * Serves the conversions, random draws, scene searches, digests, paths and logging that host code
 * and scripts share. Script values enter through Int, Long and Float, which switch on the Lua type
 * and pass numbers to the rounding path and strings to the parsers. No state lives in the class:
 * the random generator sits in the running client's context and the managers are found through the
 * Facade, so those calls need a running engine. Scene searches answer null for a missing node,
 * while the conversions throw.
 */
#include "client/bridge/Util.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "client/bridge/LuaManager.h"
#include "client/context/ClientContext.h"
#include "client/context/Facade.h"
#include "core/formats/Md5Text.h"
#include "core/text/Encoding.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "script/ArgError.h"

namespace rf {
namespace {

// The run's random source, kept in the client's context.
struct RandomSlot {
    // Seeded from the system, so draws differ between runs until SeedRandom is called.
    std::mt19937 rng{std::random_device{}()};
};

std::mt19937& Rng() {
    return ClientContext::Current().Get<RandomSlot>().rng;
}

// Round half to even, the rounding of the scripts' numeric conversions.
double RoundHalfEven(double value) {
    // nearbyint follows the thread's floating-point rounding mode; the default mode sends ties to
    // even, so 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

template <typename T>
T ParseInteger(std::string_view text) {
    auto trimmed = core::TrimWhiteSpace(text);
    // from_chars rejects a leading plus, so it is removed first and "+12" parses as 12.
    if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("Value was either too large or too small: " + std::string(text));
    // Parsing must consume the whole trimmed text: "12abc" stops after 12 and is refused, as is
    // text of nothing but white space.
    if (ec != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
        throw std::invalid_argument("Input string was not in a correct format: " + std::string(text));
    return value;
}

template <typename T>
T FromDouble(double value) {
    double r = RoundHalfEven(value);
    // The upper bound is written as minus the minimum because the largest 64-bit integer has no
    // exact double, while 2^63 does. The range is tested after rounding: for 32 bits, 2147483647.4
    // rounds down and passes, 2147483647.5 rounds to 2147483648 and throws. The negated form also
    // refuses NaN, for which both comparisons are false.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
          r < -static_cast<double>(std::numeric_limits<T>::min())))
        throw std::out_of_range("Value was either too large or too small for the integer type");
    return static_cast<T>(r);
}

}  // namespace

std::int32_t Util::ToInt32(double value) {
    return FromDouble<std::int32_t>(value);
}
std::int64_t Util::ToInt64(double value) {
    return FromDouble<std::int64_t>(value);
}
std::int32_t Util::ParseInt32(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}
std::int64_t Util::ParseInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

double Util::ParseDouble(std::string_view text) {
    auto trimmed = core::TrimWhiteSpace(text);
    if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // Unlike the integer parser, a number too large for a double, such as 1e999, also ends as
    // invalid_argument.
    if (ec != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty())
        throw std::invalid_argument("Input string was not in a correct format: " + std::string(text));
    return value;
}

float Util::RoundFloat2(float value) {
    // Rounds the single-precision value as a double: scale, round half to even, scale back.
    double d = static_cast<double>(value) * 100.0;
    // 0.125 scales to 12.5 and gives 0.12; 0.375 scales to 37.5 and gives 0.38.
    return static_cast<float>(RoundHalfEven(d) / 100.0);
}

namespace {

template <typename R>
R IntegerOf(script::LuaValue value) {
    switch (value.Type()) {
        case LUA_TNUMBER:
            if constexpr (sizeof(R) == 4) {
                return Util::ToInt32(value.Number());
            } else {
                return Util::ToInt64(value.Number());
            }
        case LUA_TSTRING:
            if constexpr (sizeof(R) == 4) {
                return Util::ParseInt32(value.String());
            } else {
                return Util::ParseInt64(value.String());
            }
        case LUA_TBOOLEAN:
            return value.Boolean() ? 1 : 0;
        case LUA_TNIL:
        case LUA_TNONE:
            return 0;
        case script::LUA_TYPE_CDATA: {
            bool isUnsigned = false;
            if (auto v = value.Integer(&isUnsigned)) {
                // An unsigned 64-bit value of 2^63 or more shows up as negative in the signed
                // result, so the sign reveals that it does not fit.
                if (isUnsigned && *v < 0) throw std::out_of_range("Value was either too large or too small");
                if (sizeof(R) == 4 && (*v < INT32_MIN || *v > INT32_MAX))
                    throw std::out_of_range("Value was either too large or too small for an Int32");
                return static_cast<R>(*v);
            }
            break;
        }
        default:
            break;
    }
    // Reached by types without a number and by cdata that holds no integer.
    throw script::ArgError(value.Index(), "number, string or boolean");
}

}  // namespace

std::int32_t Util::Int(script::LuaValue value) {
    return IntegerOf<std::int32_t>(value);
}

std::int64_t Util::Long(script::LuaValue value) {
    return IntegerOf<std::int64_t>(value);
}

float Util::Float(script::LuaValue value) {
    double d;
    switch (value.Type()) {
        case LUA_TNUMBER:
            d = value.Number();
            break;
        case LUA_TSTRING:
            d = ParseDouble(value.String());
            break;
        case LUA_TBOOLEAN:
            d = value.Boolean() ? 1 : 0;
            break;
        case LUA_TNIL:
        case LUA_TNONE:
            d = 0;
            break;
        default:
            // Cdata goes through the 64-bit integer conversion; tables and functions get their
            // argument error from there.
            d = static_cast<double>(IntegerOf<std::int64_t>(value));
            break;
    }
    return RoundFloat2(static_cast<float>(d));
}

std::int32_t Util::Random(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Random(1, 7) gives 1 to 6. The check
    // above keeps that subtraction from overflowing.
    return std::uniform_int_distribution<std::int32_t>(min, max - 1)(Rng());
}

float Util::Random(float min, float max) {
    if (max < min) std::swap(min, max);
    // Both ends included: draw on a closed grid of 2^24 steps.
    auto step = std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(Rng());
    // A float holds every integer up to 2^24 exactly, so the factor is exactly 0 at the first step
    // and exactly 1 at the last.
    return min + (max - min) * (static_cast<float>(step) / static_cast<float>(1u << 24));
}

void Util::SeedRandom(std::uint32_t seed) {
    // Both Random overloads draw from this one generator, so reseeding restarts the sequence for
    // all their callers.
    Rng().seed(seed);
}

std::string Util::Uid(std::string_view text) {
    auto pos = text.rfind('_');
    // "hero_12_345" gives "345", text without an underscore comes back whole, and a trailing
    // underscore gives an empty string.
    return std::string(pos == std::string_view::npos ? text : text.substr(pos + 1));
}

std::int64_t Util::GetTime() {
    using namespace std::chrono;
    // Wall-clock milliseconds, which can jump when the device's clock is set, so a difference of
    // two readings may be negative.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

engine::GameObject* Util::Child(SceneNode node, std::string_view path) {
    if (!node) return nullptr;
    auto* found = node->transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

engine::GameObject* Util::Peer(SceneNode node, std::string_view path) {
    if (!node) return nullptr;
    auto* parent = node->transform()->parent();
    if (!parent) return nullptr;
    // The search starts at the parent, so the path names a sibling or something below one; a root
    // node has no peers.
    auto* found = parent->Find(path);
    return found ? found->gameObject() : nullptr;
}

std::string Util::md5(script::BytesArg text) {
    return core::Md5Hex(text.View(), false);
}

std::string Util::md5file(const std::string& path) {
    try {
        return core::Md5Text::OfFile(path, false);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
    }
}

void Util::ClearChild(SceneNode node) {
    if (!node) return;
    auto* t = node->transform();
    // Going from the last child to the first keeps the remaining indexes valid even if destroying
    // a child removes it from the list at once.
    for (int i = t->childCount() - 1; i >= 0; --i) engine::GameObject::Destroy(t->GetChild(i)->gameObject());
}

void Util::ClearMemory() {
    // The host has no collector of its own to run; the script state's full collection is the clean-up.
    if (auto* lua = Facade::Instance().GetManager<LuaManager>("LuaManager")) lua->LuaGC();
}

LuaManager* Util::ScriptManager() {
    return Facade::Instance().GetManager<LuaManager>("LuaManager");
}

void Util::Restart() {
    // The boot answers it: the boot state machine starts over.
    Facade::Instance().SendMessageCommand("Restart");
}

std::string Util::LuaPath() {
    return engine::Paths::persistentDataPath() + "/runeframe/";
}
std::string Util::DataPath() {
    return engine::Paths::persistentDataPath() + "/runeframe/";
}
std::string Util::GetRelativePath() {
    return "file:///" + DataPath();
}
std::string Util::AppContentPath() {
    return "jar:file://" + engine::Paths::dataPath() + "!/assets/";
}

std::string Util::GetFileText(const std::string& path) {
    return engine::ReadFileBytes(path);
}

bool Util::NetAvailable() {
    return engine::Application::internetReachability() != engine::ENetworkReachability::NotReachable;
}

bool Util::IsWifi() {
    return engine::Application::internetReachability() ==
           engine::ENetworkReachability::ReachableViaLocalAreaNetwork;
}

void Util::Log(std::string_view text) {
    engine::Log::Info(text);
}
void Util::LogWarning(std::string_view text) {
    engine::Log::Warning(text);
}
void Util::LogError(std::string_view text) {
    engine::Log::Error(text);
}

namespace {
std::string Tagged(std::string_view tag, std::string_view value) {
    std::string s;
    // The 3 counts the two brackets and the space: "net" and "up" give "[net] up", 8 characters.
    s.reserve(tag.size() + value.size() + 3);
    s += '[';
    s += tag;
    s += "] ";
    s += value;
    return s;
}
}  // namespace

void Util::TLog(std::string_view tag, std::string_view value) {
    engine::Log::Info(Tagged(tag, value));
}
void Util::TLogWarning(std::string_view tag, std::string_view value) {
    engine::Log::Warning(Tagged(tag, value));
}
void Util::TLogError(std::string_view tag, std::string_view value) {
    engine::Log::Error(Tagged(tag, value));
}

}  // namespace rf
