/*
 * Gives scripts static helpers over the engine, the facade and the core text and digest code; the
 * class holds no state between calls apart from a constant set of defines. Most of them convert
 * their arguments and pass them straight on, while the tree searches share Collect and the two
 * disk calls share QueryAvailableMegabytes. Failures are handled case by case: some helpers return
 * null or an empty value, others throw, and SetColor swallows the exception.
 */
#include "client/bridge/LuaHelper.h"

#include <cmath>
#include <stdexcept>

#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"

#include <fnmatch.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "client/bridge/TweenPack.h"
#include "client/bridge/Util.h"
#include "client/context/Facade.h"
#include "core/formats/Md5Text.h"
#include "engine/Application.h"
#include "engine/Paths.h"
#include "script/LuaValue.h"
#include "script/StateCore.h"

namespace rf {

script::ValueList LuaHelper::GetType(lua_State* L, std::string_view name) {
    // One leading prefix is dropped, so "rf.LuaHelper" and "LuaHelper" name the same class.
    if (name.rfind("rf.", 0) == 0) name.remove_prefix(3);
    auto* core = script::StateCore::From(L);
    // Only names known as bound classes pass; without this check the lookup below would hand out
    // any global, such as a script's own table.
    if (!core || !core->FindClass(name)) return {};
    lua_getfield(L, LUA_GLOBALSINDEX, std::string(name).c_str());
    // The value is read from the top of the stack before the pop, which leaves the stack as it was
    // found.
    auto result = script::ValueList::FromStack(L, lua_gettop(L), 1);
    lua_pop(L, 1);
    return result;
}

engine::Component* LuaHelper::GetPanelManager() {
    return Facade::Instance().GetManager("PanelManager");
}
engine::Component* LuaHelper::GetResManager() {
    return Facade::Instance().GetManager("ResourceManager");
}
engine::Component* LuaHelper::GetSoundManager() {
    return Facade::Instance().GetManager("SoundManager");
}
engine::Component* LuaHelper::GetNetManager() {
    return Facade::Instance().GetManager("NetworkManager");
}
engine::Component* LuaHelper::GetPoolManager() {
    return Facade::Instance().GetManager("ObjectPoolManager");
}

const std::set<std::string>& LuaHelper::defines() {
    static const std::set<std::string> symbols = {"KLD", "Release", "ShowDebug", "FBSDK", "ASYNC_MODE"};
    return symbols;
}

bool LuaHelper::CheckDefine(std::string_view symbol) {
    // The set compares std::string keys only, so the view has to be copied for the lookup.
    return defines().count(std::string(symbol)) != 0;
}

std::string LuaHelper::GetVersion() {
    // With BUILD_VERSION at Release this gives "1.5_Release".
    return std::string("1.5_") + core::NameOf(VERSION_NAMES, BUILD_VERSION);
}

void LuaHelper::Quit() {
    engine::Application::Quit();
}

void LuaHelper::OnCallLuaFunc(script::BytesArg bytes, const script::FunctionRef& fn) {
    if (fn) fn.Call(bytes.View());
    // Logged after the call and also when fn is empty, whereas OnJsonCallFunc logs before it
    // calls.
    Util::LogWarning("OnCallLuaFunc length:>>" + std::to_string(bytes.Size()));
}

void LuaHelper::OnJsonCallFunc(std::string_view text, const script::FunctionRef& fn) {
    Util::LogWarning("OnJsonCallback data:>>" + std::string(text) + " lenght:>>" +
                     std::to_string(core::Utf16Length(text)));
    if (fn) fn.Call(text);
}

engine::Color LuaHelper::GetColor(int r, int g, int b, int a) {
    // Maps 0..255 to 0..1, so 51 becomes 0.2. Nothing is clamped: 510 gives 2.0.
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

engine::Tween* LuaHelper::TweenMove(engine::Transform* target, float x, float y, float z, float time) {
    return engine::TweenManager::Instance().Move(TweenTargets::Position(target), {x, y, z}, time);
}

engine::Tween* LuaHelper::TweenLocalMove(engine::Transform* target, float x, float y, float z, float time) {
    return engine::TweenManager::Instance().Move(TweenTargets::LocalPosition(target), {x, y, z}, time);
}

engine::Tween* LuaHelper::TweenJumpUI(engine::Transform* target, float x, float y, float z, float power,
                                      int jumps, float duration, bool snapping) {
    return engine::TweenManager::Instance().Jump(TweenTargets::LocalPosition(target), {x, y, z}, power, jumps,
                                                 duration, snapping);
}

engine::Tween* LuaHelper::TweenScale(engine::Transform* target, float endScale, float duration) {
    return engine::TweenManager::Instance().Scale(TweenTargets::LocalScale(target), endScale, duration);
}

engine::Tween* LuaHelper::TweenAnchoredPosition(engine::RectTransform* target, float x, float y, float time) {
    // Checked up front because building the accessor already dereferences the target through
    // Life().
    if (!target) throw std::invalid_argument("TweenAnchoredPosition: no rectangle");
    // The anchored position has two axes while Move works on three, so the getter adds z = 0 and
    // the setter drops z. Both lambdas hold a plain pointer, which is why the target's Life()
    // travels with them.
    engine::TweenAccessor<engine::Vector3> accessor{[target] {
                                                        engine::Vector2 p = target->anchoredPosition();
                                                        return engine::Vector3{p.x, p.y, 0};
                                                    },
                                                    [target](engine::Vector3 v) {
                                                        target->SetAnchoredPosition({v.x, v.y});
                                                    },
                                                    target->Life()};
    return engine::TweenManager::Instance().Move(std::move(accessor), {x, y, 0}, time);
}

void LuaHelper::AddInputFieldValueChangeEvent(engine::InputField* field, script::FunctionRef function) {
    if (!field || !function) return;
    // The listener keeps its own copy of the function reference, so it outlives this call.
    field->onValueChanged().AddListener([function](const std::string& text) { function.Call(text); });
}

void LuaHelper::SetColor(engine::Component* component, engine::Color color) {
    try {
        // Graphic is tried before Shadow. A null component fails both casts and is ignored like
        // any other type.
        if (auto* graphic = dynamic_cast<engine::Graphic*>(component)) {
            graphic->SetColor(color);
        } else if (auto* shadow = dynamic_cast<engine::Shadow*>(component)) {
            shadow->SetEffectColor(color);
        }
    } catch (const std::exception&) {
        // Colours are cosmetic: a failure here never stops the script.
    }
}

engine::Vector2 LuaHelper::GetRectTransformCenter(engine::RectTransform* rect) {
    if (!rect) return {};
    auto corners = rect->GetWorldCorners();
    // Midpoint of the diagonal from corner 0 to corner 2: (10, 20) and (30, 60) give (20, 40). The
    // z of the corners is dropped.
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

engine::Vector2 LuaHelper::GetRectTransformSize(engine::RectTransform* rect) {
    if (!rect) return {};
    auto corners = rect->GetLocalCorners();
    // The absolute value keeps the size positive whichever of the two corners lies further along
    // an axis: (-50, -20) and (50, 20) give 100 by 40.
    return {std::fabs(corners[2].x - corners[0].x), std::fabs(corners[2].y - corners[0].y)};
}

std::shared_ptr<TextEncoding> LuaHelper::GetEncoding(int codePage) {
    return TextEncoding::FromCodePage(codePage);
}

std::string LuaHelper::ToUTF8Bytes(std::string_view text) {
    return core::Encoding::UTF8()->Encode(text);
}

// The device's default encoding is UTF-8, so the conversion keeps the bytes.
std::string LuaHelper::ToDefultBytes(std::string_view text) {
    return core::Encoding::UTF8()->Encode(text);
}

std::string LuaHelper::BytesToString(const TextEncoding& encoding, script::BytesArg bytes) {
    // White space at both ends is trimmed after decoding, so text written by StringToBytes with
    // outer spaces does not come back unchanged.
    return std::string(core::TrimWhiteSpace(encoding.Encoding().Decode(bytes.View())));
}

std::string LuaHelper::StringToBytes(const TextEncoding& encoding, std::string_view text) {
    return encoding.Encoding().Encode(text);
}

std::string LuaHelper::StringTrim(std::string_view text) {
    return std::string(core::TrimWhiteSpace(text));
}

std::string LuaHelper::ToBase64String(std::string_view text) {
    // The Base64 covers UTF-16LE bytes, not UTF-8: "A" is encoded from 41 00 and gives "QQA=",
    // where UTF-8 would give "QQ==".
    return core::Base64Encode(core::Utf8ToUtf16le(text));
}

std::string LuaHelper::FromBase64String(std::string_view base64) {
    // Expects the UTF-16LE payload that ToBase64String writes; Base64 made from UTF-8 text would
    // decode to different characters.
    return core::Utf16leToUtf8(core::Base64Decode(base64));
}

std::string LuaHelper::Int64ToString(script::BytesArg arg) {
    std::string_view bytes = arg.View();
    if (bytes.size() < 8)
        throw std::invalid_argument("Int64ToString needs 8 bytes, got " + std::to_string(bytes.size()));
    std::uint64_t u = 0;
    // Little-endian: the loop starts at the highest byte, so 01 02 followed by six zeros gives
    // 513, and eight FF bytes give -1. The unsigned char cast stops bytes of 80 and above from
    // sign-extending over the others. Bytes after the eighth are ignored.
    for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return std::to_string(static_cast<std::int64_t>(u));
}

std::string LuaHelper::StringToInt64(std::string_view text) {
    // Held unsigned so that the shifts below work on the plain bit pattern of a negative number.
    auto value = static_cast<std::uint64_t>(Util::ParseInt64(text));
    std::string out(8, '\0');
    // Lowest byte first, the layout Int64ToString reads: "513" gives 01 02 and six zeros. The
    // result is always 8 bytes and may contain zeros, so it must be handled by length.
    for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string LuaHelper::MD5(script::BytesArg text) {
    return core::Md5Hex(text.View(), true);
}

namespace {
std::int64_t QueryAvailableMegabytes() {
    struct statvfs info {};
    const std::string& folder = engine::Paths::persistentDataPath();
    // An empty data path falls back to the current folder.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "disk space query failed for " + folder);
    // Widened before multiplying so that a large volume does not overflow a narrower type. With
    // 262144 free blocks of 4096 bytes the result is 1024; less than one megabyte rounds down to
    // 0.
    auto bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return static_cast<std::int64_t>(bytes / (1024ull * 1024ull));
}
}  // namespace

// Runs the real query and discards the number, turning its exception into a logged false.
// GetAvailableSpace lets the same exception out, so a script can ask here first.
bool LuaHelper::IsSimpleDiskUtilsWork() {
    try {
        QueryAvailableMegabytes();
        return true;
    } catch (const std::exception& e) {
        Util::LogError(e.what());
        return false;
    }
}

std::int64_t LuaHelper::GetAvailableSpace() {
    return QueryAvailableMegabytes();
}

std::vector<std::string> LuaHelper::GetDirectoryFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // An entry whose type cannot be read is skipped; the increment that follows overwrites ec,
        // so this error does not end the listing.
        if (!it->is_regular_file(ec)) continue;
        auto name = it->path().filename().string();
        // FNM_PERIOD means a leading dot must be matched explicitly: "*" passes over ".cache",
        // while ".*" finds it. Subfolders are not entered.
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0)
            out.push_back((std::filesystem::path(folder) / name).string());
    }
    // Reached with an error when the folder cannot be opened or reading breaks off, so a missing
    // folder throws and is not mistaken for an empty one.
    if (ec) throw std::system_error(ec, "cannot list " + folder);
    // Directory order is unspecified; sorting makes the result repeatable. The comparison is by
    // character, so "a10" comes before "a2".
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
// Depth-first, each node before its children, in sibling order. With firstOnly, out must be empty
// on entry, because a non-empty out is the signal to stop.
void Collect(engine::GameObject* node, std::string_view name, bool includeInactive, bool firstOnly,
             std::vector<engine::GameObject*>& out) {
    // An inactive node ends the search of its whole branch, not just of itself.
    if (!node || (!includeInactive && !node->activeInHierarchy())) return;
    // The starting node is tested too, so a search can return the very node it was given. Without
    // firstOnly the walk goes on below a match and also lists matches nested in it.
    if (node->name() == name) {
        out.push_back(node);
        if (firstOnly) return;
    }
    auto* t = node->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Collect(t->GetChild(i)->gameObject(), name, includeInactive, firstOnly, out);
        // Passes a hit up through every level, so no later sibling is visited.
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

engine::GameObject* LuaHelper::FindChildRecursively(SceneNode node, std::string_view name,
                                                    bool includeInactive) {
    std::vector<engine::GameObject*> out;
    Collect(node.Object(), name, includeInactive, true, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<engine::GameObject*> LuaHelper::FindChildsRecursively(SceneNode node, std::string_view name,
                                                                  bool includeInactive) {
    std::vector<engine::GameObject*> out;
    Collect(node.Object(), name, includeInactive, false, out);
    return out;
}

void LuaHelper::SetChildsActive(engine::GameObject* object, bool active) {
    if (!object) return;
    object->SetActive(active);
    auto* t = object->transform();
    // Sets the flag on every descendant, not only on the root, so children that were individually
    // switched off before are turned on as well when active is true.
    for (int i = 0; i < t->childCount(); ++i) SetChildsActive(t->GetChild(i)->gameObject(), active);
}

void LuaHelper::LogLuaCallstack(lua_State* L, script::VarArgs args) {
    // The message is the last argument, which covers both call forms: with (state, message) the
    // state is passed over, and without arguments the message is empty.
    std::string message =
        args.Count() > 0 ? script::LuaValue(L, args.Index(args.Count() - 1)).Text() : std::string();
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    // Drops the debug table from under the function, leaving the function where lua_pcall expects
    // it.
    lua_remove(L, -2);
    lua_pushlstring(L, message.data(), message.size());
    lua_pushinteger(L, 1);
    // Success and failure both leave one value, the traceback or the error, so the single pop
    // below balances either case. A failed traceback logs nothing.
    if (lua_pcall(L, 2, 1, 0) == 0) {
        size_t n;
        const char* s = lua_tolstring(L, -1, &n);
        Util::LogError(std::string_view(s ? s : "", s ? n : 0));
    }
    lua_pop(L, 1);
}

}  // namespace rf
