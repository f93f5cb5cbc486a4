// The script bridge's classes as the scripts see them: Util, LuaHelper, TweenPack and their
// enumerations.
#include "client/bridge/bind.h"

#include "client/bridge/LuaHelper.h"
#include "client/bridge/LuaManager.h"
#include "client/bridge/RoutineInfo.h"
#include "client/bridge/Routines.h"
#include "client/bridge/TextEncoding.h"
#include "client/bridge/TweenPack.h"
#include "client/bridge/Util.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "script/Class.h"
#include "script/LuaValue.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::Class;
using script::LuaValue;
using script::VarArgs;

// Binds the bridge's classes and enumerations to one script state. The quoted names are what
// scripts look up, so they must keep their exact spelling, odd ones such as ToDefultBytes
// included, even if the C++ member is renamed. The casts on Random are needed because the bare
// name stands for two overloads, and both are bound under the same script name. LuaPath, DataPath,
// NetAvailable and IsWifi are bound as static fields, while the neighbouring path getters are
// functions; swapping the kind would change how scripts have to write the access. SeedRandom is
// not bound here.
void RegisterBridgeBindings(script::State& state) {
    Class<>(state, "Util")
        .Function<&Util::Int>("Int")
        .Function<&Util::Long>("Long")
        .Function<&Util::Float>("Float")
        .Function<static_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(&Util::Random)>("Random")
        .Function<static_cast<float (*)(float, float)>(&Util::Random)>("Random")
        .Function<&Util::Uid>("Uid")
        .Function<&Util::GetTime>("GetTime")
        .Function<&Util::Child>("Child")
        .Function<&Util::Peer>("Peer")
        .Function<&Util::md5>("md5")
        .Function<&Util::md5file>("md5file")
        .Function<&Util::ClearChild>("ClearChild")
        .Function<&Util::ClearMemory>("ClearMemory")
        .Function<&Util::Restart>("Restart")
        .StaticField<&Util::LuaPath>("LuaPath")
        .StaticField<&Util::DataPath>("DataPath")
        .Function<&Util::GetRelativePath>("GetRelativePath")
        .Function<&Util::AppContentPath>("AppContentPath")
        .Function<&Util::GetFileText>("GetFileText")
        .StaticField<&Util::NetAvailable>("NetAvailable")
        .StaticField<&Util::IsWifi>("IsWifi")
        // Any value logs as Lua's tostring gives it; nothing at all logs an empty line.
        .Function("Log", [](LuaValue v) { Util::Log(v.Text()); })
        .Function("LogWarning", [](LuaValue v) { Util::LogWarning(v.Text()); })
        .Function("LogError", [](LuaValue v) { Util::LogError(v.Text()); })
        .Function("TLog", [](LuaValue tag, LuaValue v) { Util::TLog(tag.Text(), v.Text()); })
        .Function("TLogWarning", [](LuaValue tag, LuaValue v) { Util::TLogWarning(tag.Text(), v.Text()); })
        .Function("TLogError", [](LuaValue tag, LuaValue v) { Util::TLogError(tag.Text(), v.Text()); })
        // Nil when there is no script engine manager.
        .Function("CallMethod", [](std::string_view module, std::string_view function, VarArgs args) {
            // Module and function are joined with a dot, so "Login" and "Open" call "Login.Open"
            // with the remaining script arguments passed along.
            auto results = Util::CallMethod(module, function, args);
            // An absent result becomes an empty list, so the calling script cannot tell a missing
            // manager from a function that returned nothing. The list is moved out because the
            // optional is local to this call.
            return results ? std::move(*results) : script::ValueList();
        });

    // Scripts know this type as Encoding, not by its C++ name. Just its two properties are bound
    // here, with no way to construct one.
    Class<TextEncoding>(state, "Encoding")
        .Base<engine::Object>()
        .Property<&TextEncoding::CodePage>("CodePage")
        .Property<&TextEncoding::WebName>("WebName");

    // The platform checks are static fields, while GetVersion, GetiOSversion and CheckDefine are
    // functions. EVersion is bound inside LuaHelper, unlike the tween enumerations further down,
    // which go straight on the state. In the dialog and notification entries VarArgs swallows
    // whatever is passed: the two panels still return the helper's answer, InitNotification still
    // calls its helper but returns nothing, and the last three do nothing at all.
    Class<>(state, "LuaHelper")
        .Constant<&LuaHelper::TextureFormat_RGB24>("TextureFormat_RGB24")
        .Constant<&LuaHelper::TextureFormat_RGBA4444>("TextureFormat_RGBA4444")
        .Enum("EVersion", LuaHelper::VERSION_NAMES)
        .Function<&LuaHelper::GetType>("GetType")
        .Function<&LuaHelper::GetPanelManager>("GetPanelManager")
        .Function<&LuaHelper::GetResManager>("GetResManager")
        .Function<&LuaHelper::GetNetManager>("GetNetManager")
        .Function<&LuaHelper::GetSoundManager>("GetSoundManager")
        .Function<&LuaHelper::GetPoolManager>("GetPoolManager")
        .Function<&LuaHelper::CheckDefine>("CheckDefine")
        .Function<&LuaHelper::GetVersion>("GetVersion")
        .StaticField<&LuaHelper::IsApplePlatform>("IsApplePlatform")
        .StaticField<&LuaHelper::IsAndroidPlatform>("IsAndroidPlatform")
        .StaticField<&LuaHelper::IsStandalone>("IsStandalone")
        .StaticField<&LuaHelper::IsMacOS>("IsMacOS")
        .StaticField<&LuaHelper::IsEditor>("IsEditor")
        .Function<&LuaHelper::GetiOSversion>("GetiOSversion")
        .Function<&LuaHelper::Quit>("Quit")
        .Function<&LuaHelper::OnCallLuaFunc>("OnCallLuaFunc")
        .Function<&LuaHelper::OnJsonCallFunc>("OnJsonCallFunc")
        .Function<&LuaHelper::GetColor>("GetColor")
        .Function<&LuaHelper::TweenMove>("TweenMove")
        .Function<&LuaHelper::TweenLocalMove>("TweenLocalMove")
        .Function<&LuaHelper::TweenJumpUI>("TweenJumpUI")
        .Function<&LuaHelper::TweenScale>("TweenScale")
        .Function<&LuaHelper::TweenAnchoredPosition>("TweenAnchoredPosition")
        .Function<&LuaHelper::AddInputFieldValueChangeEvent>("AddInputFieldValueChangeEvent")
        .Function<&LuaHelper::SetColor>("SetColor")
        .Function<&LuaHelper::GetRectTransformCenter>("GetRectTransformCenter")
        .Function<&LuaHelper::GetRectTransformSize>("GetRectTransformSize")
        .Function<&LuaHelper::GetTotalSeconds>("GetTotalSeconds")
        .Function<&LuaHelper::GetEncoding>("GetEncoding")
        .Function<&LuaHelper::ToUTF8Bytes>("ToUTF8Bytes")
        .Function<&LuaHelper::ToDefultBytes>("ToDefultBytes")
        .Function<&LuaHelper::BytesToString>("BytesToString")
        .Function<&LuaHelper::StringToBytes>("StringToBytes")
        .Function<&LuaHelper::StringTrim>("StringTrim")
        .Function<&LuaHelper::ToBase64String>("ToBase64String")
        .Function<&LuaHelper::FromBase64String>("FromBase64String")
        .Function<&LuaHelper::Int64ToString>("Int64ToString")
        .Function<&LuaHelper::StringToInt64>("StringToInt64")
        .Function<&LuaHelper::MD5>("MD5")
        .Function<&LuaHelper::IsSimpleDiskUtilsWork>("IsSimpleDiskUtilsWork")
        .Function<&LuaHelper::GetAvailableSpace>("GetAvailableSpace")
        .Function<&LuaHelper::GetDirectoryFiles>("GetDirectoryFiles")
        .Function<&LuaHelper::FindChildRecursively>("FindChildRecursively")
        .Function<&LuaHelper::FindChildsRecursively>("FindChildsRecursively")
        .Function<&LuaHelper::SetChildsActive>("SetChildsActive")
        .Function<&LuaHelper::LogLuaCallstack>("LogLuaCallstack")
        // No dialogs and no notifications on a phone: whatever the scripts pass is accepted.
        .Function("SaveFilePanel", [](VarArgs) { return LuaHelper::SaveFilePanel(); })
        .Function("OpenFolderPanel", [](VarArgs) { return LuaHelper::OpenFolderPanel(); })
        .Function("InitNotification", [](VarArgs) { LuaHelper::InitNotification(); })
        .Function("SaveNotifications", [](VarArgs) {})
        .Function("ClearAllNotifications", [](VarArgs) {})
        .Function("AddNotifications", [](VarArgs) {});

    // Bound without an object type, as Util and LuaHelper are, so these are plain functions rather
    // than methods on an instance. Each takes its parameters from the C++ signature, so changing a
    // signature in TweenPack changes what scripts must pass.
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

    // These enumerations are registered on the state itself, not inside TweenPack. Only the name
    // tables are handed over, so an enumerator added in C++ needs an entry in its table before
    // scripts can use it.
    state.Enum("ETweenTargetKind", TWEEN_TARGET_KIND_NAMES);
    state.Enum("ETweenActionKind", TWEEN_ACTION_KIND_NAMES);
    state.Enum("ETweenActionCustomKind", TWEEN_ACTION_CUSTOM_KIND_NAMES);
    state.Enum("ETweenAddKind", TWEEN_ADD_KIND_NAMES);
    state.Enum("ENotifyCause", NOTIFY_CAUSE_NAMES);

    // Here the entries are methods, so a script needs a LuaManager instance to call them.
    // CallFunction takes the whole function name as one string and hands back no results; a script
    // that needs the results uses Util.CallMethod, which goes through CallFunctionResults instead.
    Class<LuaManager>(state, "LuaManager")
        .Base<engine::Behaviour>()
        .Method<&LuaManager::DoFile>("DoFile")
        .Method("CallFunction",
                [](LuaManager& lua, std::string_view name, VarArgs args) { lua.CallFunction(name, args); })
        .Method<&LuaManager::LuaGC>("LuaGC");
}

// Fills the engine's component registry rather than a script state, which is why it stands apart
// from the bindings above; the subsystem entry in the header carries both functions.
void RegisterBridgeKinds(engine::ComponentRegistry& kinds) {
    // All three values are exposed for reading only. routineCount is computed from the routine
    // list by the lambda, so it has no stored copy that could fall out of step.
    kinds.Register<Routines>("Routines")
        .Base<engine::Behaviour>()
        .ReadOnly("routineCount", [](const Routines& r) { return r.routineList.count(); })
        .ReadOnly("fpsGap", &Routines::fpsGap)
        .ReadOnly("maxCost", &Routines::maxCost);
}

}  // namespace rf
