// The script bridge's classes as the scripts see them: Util, LuaHelper, TweenPack and their
// enumerations.
#include <stdexcept>

#include "client/boot/Bindings.h"
#include "client/boot/NetworkManager.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/bridge/LuaHelper.h"
#include "client/bridge/Routines.h"
#include "client/bridge/TweenPack.h"
#include "client/bridge/Util.h"
#include "core/text/Encoding.h"
#include "script/Class.h"
#include "script/Conversions.h"
#include "script/FunctionRef.h"
#include "script/State.h"
#include "script/StateCore.h"
#include "script/VarArgs.h"

namespace rf {

using engine::GameObject;
using engine::Transform;
using script::Class;
using script::FunctionRef;
using script::VarArgs;

// A text encoding as a script object (GetEncoding's result, handed back to BytesToString).
class TextEncoding final : public engine::Object {
  public:
    explicit TextEncoding(std::shared_ptr<const core::Encoding> e) : encoding(std::move(e)) {}
    const char* KindName() const override { return "Encoding"; }
    int CodePage() const { return encoding->CodePage(); }
    std::string WebName() const { return encoding->Name(); }
    std::shared_ptr<const core::Encoding> encoding;
};

namespace {

// Int, Long and Float take any value and convert it the way the scripts expect.
template <typename R>
R IntegerOf(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER:
            if constexpr (sizeof(R) == 4) {
                return Util::ToInt32(lua_tonumber(L, idx));
            } else {
                return Util::ToInt64(lua_tonumber(L, idx));
            }
        case LUA_TSTRING: {
            size_t n;
            const char* s = lua_tolstring(L, idx, &n);
            if constexpr (sizeof(R) == 4) {
                return Util::ParseInt32({s, n});
            } else {
                return Util::ParseInt64({s, n});
            }
        }
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) ? 1 : 0;
        case LUA_TNIL:
        case LUA_TNONE:
            return 0;
        case script::LUA_TYPE_CDATA: {
            std::int64_t v;
            bool isUnsigned;
            if (script::Conversions::ReadInteger(L, idx, v, isUnsigned)) {
                if (isUnsigned && v < 0) throw std::out_of_range("Value was either too large or too small");
                if (sizeof(R) == 4 && (v < INT32_MIN || v > INT32_MAX))
                    throw std::out_of_range("Value was either too large or too small for an Int32");
                return static_cast<R>(v);
            }
            break;
        }
        default:
            break;
    }
    throw std::invalid_argument(std::string("cannot convert a ") + luaL_typename(L, idx) + " to an integer");
}

int UtilInt(lua_State* L) {
    return IntegerOf<std::int32_t>(L, 1);
}
std::int64_t UtilLong(lua_State* L) {
    return IntegerOf<std::int64_t>(L, 1);
}
float UtilFloat(lua_State* L) {
    double d;
    switch (lua_type(L, 1)) {
        case LUA_TNUMBER:
            d = lua_tonumber(L, 1);
            break;
        case LUA_TSTRING: {
            size_t n;
            const char* s = lua_tolstring(L, 1, &n);
            d = Util::ParseDouble({s, n});
            break;
        }
        case LUA_TBOOLEAN:
            d = lua_toboolean(L, 1) ? 1 : 0;
            break;
        case LUA_TNIL:
        case LUA_TNONE:
            d = 0;
            break;
        default:
            d = static_cast<double>(IntegerOf<std::int64_t>(L, 1));
            break;
    }
    return Util::RoundFloat2(static_cast<float>(d));
}

int RandomInt(int min, int max) {
    return Util::Random(min, max);
}
float RandomFloat(float min, float max) {
    return Util::Random(min, max);
}

GameObject* ChildOf(GameObject* node, std::string_view path) {
    return Util::Child(node, path);
}
GameObject* ChildOfTransform(Transform* node, std::string_view path) {
    return Util::Child(node ? node->gameObject() : nullptr, path);
}
GameObject* PeerOf(GameObject* node, std::string_view path) {
    return Util::Peer(node, path);
}
GameObject* PeerOfTransform(Transform* node, std::string_view path) {
    return Util::Peer(node ? node->gameObject() : nullptr, path);
}
void ClearChildOf(GameObject* node) {
    Util::ClearChild(node);
}
void ClearChildOfTransform(Transform* node) {
    Util::ClearChild(node ? node->gameObject() : nullptr);
}

// Varargs from Lua, results back to Lua; nil when there is no script engine manager.
script::ValueList CallMethod(std::string_view module, std::string_view function, VarArgs args) {
    auto results = Util::CallMethod(module, function, args);
    return results ? std::move(*results) : script::ValueList();
}

// The text of any value, as Lua's tostring gives it.
std::string LogText(lua_State* L, int idx) {
    size_t n;
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    const char* s = lua_tolstring(L, -1, &n);
    std::string text(s ? s : "", s ? n : 0);
    lua_pop(L, 1);
    return text;
}
void Log(lua_State* L) {
    Util::Log(LogText(L, 1));
}
void LogWarning(lua_State* L) {
    Util::LogWarning(LogText(L, 1));
}
void LogError(lua_State* L) {
    Util::LogError(LogText(L, 1));
}
void TLog(lua_State* L) {
    Util::TLog(LogText(L, 1), LogText(L, 2));
}
void TLogWarning(lua_State* L) {
    Util::TLogWarning(LogText(L, 1), LogText(L, 2));
}
void TLogError(lua_State* L) {
    Util::TLogError(LogText(L, 1), LogText(L, 2));
}

// LuaHelper.GetType: the class table registered under that name ("rf." prefixes are accepted), as
// the scripts hold it (its global); nil for a name no class was bound under.
script::ValueList GetType(lua_State* L, std::string_view name) {
    if (name.rfind("rf.", 0) == 0) name.remove_prefix(3);
    auto* core = script::StateCore::From(L);
    if (!core || !core->FindClass(name)) return {};
    lua_getfield(L, LUA_GLOBALSINDEX, std::string(name).c_str());
    auto result = script::ValueList::FromStack(L, lua_gettop(L), 1);
    lua_pop(L, 1);
    return result;
}

void OnCallLuaFunc(std::string_view bytes, FunctionRef fn) {
    if (fn) fn.Call(bytes);
    Util::LogWarning("OnCallLuaFunc length:>>" + std::to_string(bytes.size()));
}

void OnJsonCallFunc(std::string_view text, FunctionRef fn) {
    Util::LogWarning("OnJsonCallback data:>>" + std::string(text) + " lenght:>>" +
                     std::to_string(core::Utf16Length(text)));
    if (fn) fn.Call(text);
}

std::shared_ptr<TextEncoding> GetEncoding(int codePage) {
    return std::make_shared<TextEncoding>(LuaHelper::GetEncoding(codePage));
}
std::string BytesToString(TextEncoding& e, std::string_view bytes) {
    return LuaHelper::BytesToString(*e.encoding, bytes);
}
std::string StringToBytes(TextEncoding& e, std::string_view text) {
    return LuaHelper::StringToBytes(*e.encoding, text);
}

engine::Tween* TweenMove(Transform* target, float x, float y, float z, float time) {
    return engine::TweenManager::Instance().Move(TweenTargets::Position(target), {x, y, z}, time);
}
engine::Tween* TweenLocalMove(Transform* target, float x, float y, float z, float time) {
    return engine::TweenManager::Instance().Move(TweenTargets::LocalPosition(target), {x, y, z}, time);
}
engine::Tween* TweenJump(Transform* target, float x, float y, float z, float power, int jumps, float duration,
                         bool snapping) {
    return engine::TweenManager::Instance().Jump(TweenTargets::LocalPosition(target), {x, y, z}, power, jumps,
                                                 duration, snapping);
}
engine::Tween* TweenScale(Transform* target, float endScale, float duration) {
    return engine::TweenManager::Instance().Scale(TweenTargets::LocalScale(target), endScale, duration);
}

// The script engine's traceback with the message at level 1, logged as an error. Scripts pass the
// state first when they have it (LuaHelper.LogLuaCallstack(state, message)) or just the message; the
// traceback is always of the calling state.
void LogLuaCallstack(lua_State* L, VarArgs args) {
    std::string message = args.Count() > 0 ? LogText(L, args.Index(args.Count() - 1)) : std::string();
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_remove(L, -2);
    lua_pushlstring(L, message.data(), message.size());
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 2, 1, 0) == 0) {
        size_t n;
        const char* s = lua_tolstring(L, -1, &n);
        Util::LogError(std::string_view(s ? s : "", s ? n : 0));
    }
    lua_pop(L, 1);
}

std::string EmptyPanel(VarArgs) {
    return "";
}
void Nothing(VarArgs) {}

int DiskSpace() {
    return static_cast<int>(std::min<std::int64_t>(LuaHelper::GetAvailableSpace(), INT32_MAX));
}

bool IsApple() {
    return LuaHelper::IsApplePlatform;
}
bool IsAndroid() {
    return LuaHelper::IsAndroidPlatform;
}
bool IsStandalone() {
    return LuaHelper::IsStandalone;
}
bool IsMacOS() {
    return LuaHelper::IsMacOS;
}
bool IsEditor() {
    return LuaHelper::IsEditor;
}

}  // namespace

void RegisterBridgeBindings(script::State& state) {
    Class<>(state, "Util")
        .Function<&UtilInt>("Int")
        .Function<&UtilLong>("Long")
        .Function<&UtilFloat>("Float")
        .Function<&RandomInt>("Random")
        .Function<&RandomFloat>("Random")
        .Function<&Util::Uid>("Uid")
        .Function<&Util::GetTime>("GetTime")
        .Function<&ChildOf>("Child")
        .Function<&ChildOfTransform>("Child")
        .Function<&PeerOf>("Peer")
        .Function<&PeerOfTransform>("Peer")
        .Function<&Util::md5>("md5")
        .Function<&Util::md5file>("md5file")
        .Function<&ClearChildOf>("ClearChild")
        .Function<&ClearChildOfTransform>("ClearChild")
        .Function<&Util::ClearMemory>("ClearMemory")
        .Function<&Util::Restart>("Restart")
        .StaticProperty<&Util::LuaPath>("LuaPath")
        .StaticProperty<&Util::DataPath>("DataPath")
        .Function<&Util::GetRelativePath>("GetRelativePath")
        .Function<&Util::AppContentPath>("AppContentPath")
        .Function<&Util::GetFileText>("GetFileText")
        .StaticProperty<&Util::NetAvailable>("NetAvailable")
        .StaticProperty<&Util::IsWifi>("IsWifi")
        .Function<&Log>("Log")
        .Function<&LogWarning>("LogWarning")
        .Function<&LogError>("LogError")
        .Function<&TLog>("TLog")
        .Function<&TLogWarning>("TLogWarning")
        .Function<&TLogError>("TLogError")
        .Function<&CallMethod>("CallMethod");

    Class<TextEncoding>(state, "Encoding")
        .Base<engine::Object>()
        .Property<&TextEncoding::CodePage>("CodePage")
        .Property<&TextEncoding::WebName>("WebName");

    Class<>(state, "LuaHelper")
        .Constant("TextureFormat_RGB24", LuaHelper::TextureFormat_RGB24)
        .Constant("TextureFormat_RGBA4444", LuaHelper::TextureFormat_RGBA4444)
        .Enum<LuaHelper::EVersion>("EVersion", {{"Debug", LuaHelper::EVersion::Debug},
                                                {"QA", LuaHelper::EVersion::QA},
                                                {"Release", LuaHelper::EVersion::Release},
                                                {"ReleaseTest", LuaHelper::EVersion::ReleaseTest}})
        .Function<&GetType>("GetType")
        .Function<&LuaHelper::GetPanelManager>("GetPanelManager")
        .Function<&LuaHelper::GetResManager>("GetResManager")
        .Function<&LuaHelper::GetNetManager>("GetNetManager")
        .Function<&LuaHelper::GetSoundManager>("GetSoundManager")
        .Function<&LuaHelper::GetPoolManager>("GetPoolManager")
        .Function<&LuaHelper::CheckDefine>("CheckDefine")
        .Function<&LuaHelper::GetVersion>("GetVersion")
        .StaticProperty<&IsApple>("IsApplePlatform")
        .StaticProperty<&IsAndroid>("IsAndroidPlatform")
        .StaticProperty<&IsStandalone>("IsStandalone")
        .StaticProperty<&IsMacOS>("IsMacOS")
        .StaticProperty<&IsEditor>("IsEditor")
        .Function<&LuaHelper::GetiOSversion>("GetiOSversion")
        .Function<&LuaHelper::Quit>("Quit")
        .Function<&OnCallLuaFunc>("OnCallLuaFunc")
        .Function<&OnJsonCallFunc>("OnJsonCallFunc")
        .Function<&LuaHelper::GetColor>("GetColor")
        .Function<&TweenMove>("TweenMove")
        .Function<&TweenLocalMove>("TweenLocalMove")
        .Function<&TweenJump>("TweenJumpUI")
        .Function<&TweenScale>("TweenScale")
        .Function<&LuaHelper::GetTotalSeconds>("GetTotalSeconds")
        .Function<&GetEncoding>("GetEncoding")
        .Function<&LuaHelper::ToUTF8Bytes>("ToUTF8Bytes")
        .Function<&LuaHelper::ToDefultBytes>("ToDefultBytes")
        .Function<&BytesToString>("BytesToString")
        .Function<&StringToBytes>("StringToBytes")
        .Function<&LuaHelper::StringTrim>("StringTrim")
        .Function<&LuaHelper::ToBase64String>("ToBase64String")
        .Function<&LuaHelper::FromBase64String>("FromBase64String")
        .Function<&LuaHelper::Int64ToString>("Int64ToString")
        .Function<&LuaHelper::StringToInt64>("StringToInt64")
        .Function<&LuaHelper::MD5>("MD5")
        .Function<&LuaHelper::IsSimpleDiskUtilsWork>("IsSimpleDiskUtilsWork")
        .Function<&DiskSpace>("GetAvailableSpace")
        .Function<&LuaHelper::GetDirectoryFiles>("GetDirectoryFiles")
        .Function<&EmptyPanel>("SaveFilePanel")
        .Function<&EmptyPanel>("OpenFolderPanel")
        .Function<&LuaHelper::FindChildRecursively>("FindChildRecursively")
        .Function<&LuaHelper::FindChildsRecursively>("FindChildsRecursively")
        .Function<&LuaHelper::SetChildsActive>("SetChildsActive")
        .Function<&LogLuaCallstack>("LogLuaCallstack")
        .Function<&Nothing>("InitNotification")
        .Function<&Nothing>("SaveNotifications")
        .Function<&Nothing>("ClearAllNotifications")
        .Function<&Nothing>("AddNotifications");

    Class<>(state, "TweenPack")
        .Function<&TweenPack::Init>("Init")
        .Function<&TweenPack::GetEmptyTween>("GetEmptyTween")
        .Function<&TweenPack::GetEmptySequence>("GetEmptySequence")
        .Function<&TweenPack::DoCountingTime>("DoCountingTime")
        .Function<&TweenPack::DoLocalMove>("DoLocalMove")
        .Function<&TweenPack::DoMove>("DoMove")
        .Function<&TweenPack::DoRotate>("DoRotate")
        .Function<&TweenPack::DoShake>("DoShake")
        .Function<&TweenPack::DoLookAt>("DoLookAt");

    state.Enum<ETweenTargetKind>("ETweenTargetKind", {{"None", ETweenTargetKind::None},
                                                      {"SelfPlayer", ETweenTargetKind::SelfPlayer},
                                                      {"Npc", ETweenTargetKind::Npc},
                                                      {"Camera", ETweenTargetKind::Camera},
                                                      {"Door", ETweenTargetKind::Door},
                                                      {"Ground", ETweenTargetKind::Ground}});
    state.Enum<ETweenActionKind>("ETweenActionKind", {{"None", ETweenActionKind::None},
                                                      {"DOMove", ETweenActionKind::DOMove},
                                                      {"DORotate", ETweenActionKind::DORotate},
                                                      {"DOLookAt", ETweenActionKind::DOLookAt},
                                                      {"DOShake", ETweenActionKind::DOShake},
                                                      {"DOEmpty", ETweenActionKind::DOEmpty}});
    state.Enum<ETweenActionCustomKind>("ETweenActionCustomKind",
                                       {{"None", ETweenActionCustomKind::None},
                                        {"Talk", ETweenActionCustomKind::Talk},
                                        {"Visible", ETweenActionCustomKind::Visible},
                                        {"PathMove", ETweenActionCustomKind::PathMove},
                                        {"Position", ETweenActionCustomKind::Position},
                                        {"Emoji", ETweenActionCustomKind::Emoji}});
    state.Enum<ETweenAddKind>("ETweenAddKind", {{"Append", ETweenAddKind::Append},
                                                {"Join", ETweenAddKind::Join},
                                                {"Prepend", ETweenAddKind::Prepend}});
    state.Enum<ENotifyCause>("ENotifyCause", {{"None", ENotifyCause::None},
                                              {"Ok", ENotifyCause::Ok},
                                              {"TimeOut", ENotifyCause::TimeOut},
                                              {"Break", ENotifyCause::Break},
                                              {"Error", ENotifyCause::Error}});
}

}  // namespace rf
