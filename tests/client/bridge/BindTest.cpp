// The bridge's face as scripts call it: Util, LuaHelper, TweenPack and the global enumerations.
#include <gtest/gtest.h>

#include "client/bridge/bind.h"
#include "client/faces/bind.h"
#include "engine/tween/TweenManager.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Only the shared faces and the bridge are bound, and no client is booted. Functions that need a
// manager therefore meet its absence, and several tests rely on that.
class BridgeFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterBridgeBindings});
    }
};

TEST_F(BridgeFace, NumbersTextAndDigests) {
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and Util.Float keeps two
    // decimals. Whole-number Random leaves out its upper end, the fractional form may reach it,
    // and 200 draws make a slip likely to show. Int64 values travel as eight bytes, lowest first:
    // -2 is 254 followed by seven 255s. Uid returns what follows the last underscore, or the whole
    // text if there is none.
    Run(R"(
        assert(Util.Int(2.5) == 2 and Util.Int(3.5) == 4 and Util.Int(-2.5) == -2)
        assert(Util.Int("12") == 12 and Util.Int(true) == 1 and Util.Int(nil) == 0 and Util.Int() == 0)
        assert(Util.Long("-9000000000") == -9000000000)
        assert(math.abs(Util.Float(1.234) - 1.23) < 1e-6 and Util.Float("2.345") > 2.33)
        for i = 1, 200 do
            local n = Util.Random(1, 6)
            assert(n >= 1 and n < 6 and n == math.floor(n))
            local f = Util.Random(0.5, 2)
            assert(f >= 0.5 and f <= 2)
        end
        assert(Util.Uid("a_b_c") == "c" and Util.Uid("abc") == "abc")
        assert(Util.md5("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(LuaHelper.MD5("abc") == "900150983CD24FB0D6963F7D28E17F72")
        assert(LuaHelper.ToBase64String("A") == "QQA=" and LuaHelper.FromBase64String("QQA=") == "A")
        assert(LuaHelper.Int64ToString("\254\255\255\255\255\255\255\255") == "-2")
        assert(LuaHelper.StringToInt64("-2") == "\254\255\255\255\255\255\255\255")
        local big5 = LuaHelper.GetEncoding(950)
        assert(big5.CodePage == 950)
        assert(LuaHelper.BytesToString(big5, LuaHelper.StringToBytes(big5, "遊戲 ")) == "遊戲")
        assert(LuaHelper.StringTrim("  x  ") == "x")
        assert(type(Util.GetTime()) == "number" and Util.GetTime() > 1.7e12)
    )");
    // Code that must fail, paired with a part of the message it must give.
    struct Case {
        const char* code;
        const char* message;
    };
    // Argument errors give the position, the function's name as scripts write it and the types
    // accepted and received. The others concern values of the right type: 3e9 is above 2147483647,
    // the largest 32-bit integer, and "short" has five bytes where eight are needed.
    const Case errors[] = {
        {"Util.Int('x1')", "Input string was not in a correct format"},
        {"Util.Int(3e9)", "too large or too small"},
        {"Util.Int({})", "bad argument #1 to 'Util.Int' (number, string or boolean expected, got table)"},
        {"Util.Long(print)", "bad argument #1 to 'Util.Long'"},
        {"Util.md5({})", "bad argument #1 to 'Util.md5' (string or ByteArray expected, got table)"},
        {"LuaHelper.StringToInt64('nope')", "not in a correct format"},
        {"LuaHelper.Int64ToString('short')", "Int64ToString needs 8 bytes, got 5"},
        {"LuaHelper.GetEncoding(950):Nothing()", "attempt to call method 'Nothing'"},
        {"LuaHelper.FindChildRecursively(5, 'x', false)",
         "bad argument #1 to 'LuaHelper.FindChildRecursively' (GameObject or Transform expected, got "
         "number)"},
    };
    // On failure the code and the full error are printed, as the line number alone would not tell
    // which case it was.
    for (const auto& c : errors) {
        std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.code << ": " << err;
    }
}

// Every bytes argument takes a byte array as well as a Lua string.
TEST_F(BridgeFace, BytesArgumentsTakeByteArrays) {
    // The digests are compared with those of the equal Lua string, so the test needs no fixed
    // values. OnCallLuaFunc passes the bytes on as a Lua string and calls back before it returns,
    // so got can be read on the next line.
    Run(R"(
        local abc = ByteArray.New("abc")
        assert(Util.md5(abc) == Util.md5("abc"))
        assert(LuaHelper.MD5(abc) == LuaHelper.MD5("abc"))
        assert(LuaHelper.Int64ToString(ByteArray.New("\254\255\255\255\255\255\255\255")) == "-2")
        local big5 = LuaHelper.GetEncoding(950)
        assert(LuaHelper.BytesToString(big5, ByteArray.New(LuaHelper.StringToBytes(big5, "遊戲"))) == "遊戲")
        LuaHelper.OnCallLuaFunc(abc, function(b) got = b end)
        assert(got == "abc")
    )");
    EXPECT_TRUE(Logged(engine::ELogLevel::Warning, "OnCallLuaFunc length:>>3"));
}

TEST_F(BridgeFace, BuildFactsAndTypes) {
    // Define names are case-sensitive, and GetType finds a class with or without the rf prefix,
    // returning the very table scripts use, or nil for an unknown name. The managers are nil
    // because no boot has registered them. The file panels return empty text here, and the two
    // notification calls only have to pass without an error.
    Run(R"(
        assert(LuaHelper.CheckDefine("Release") and not LuaHelper.CheckDefine("release"))
        assert(LuaHelper.GetVersion() == "1.5_Release")
        assert(LuaHelper.EVersion.Release == 2 and LuaHelper.EVersion.ReleaseTest == 3)
        assert(LuaHelper.IsAndroidPlatform == true and LuaHelper.IsEditor == false and LuaHelper.IsApplePlatform == false)
        assert(LuaHelper.GetiOSversion() == "")
        assert(LuaHelper.TextureFormat_RGB24 == 3 and LuaHelper.TextureFormat_RGBA4444 == 13)
        assert(LuaHelper.GetType("Util") == Util and LuaHelper.GetType("rf.LuaHelper") == LuaHelper)
        assert(LuaHelper.GetType("NoSuchClass") == nil)
        assert(LuaHelper.GetPanelManager() == nil and LuaHelper.GetSoundManager() == nil)
        assert(ENotifyCause.Ok == 1 and ENotifyCause.Error == 4)
        assert(ETweenAddKind.Join == 2 and ETweenAddKind.Prepend == 3)
        assert(ETweenTargetKind.Ground == 5 and ETweenActionKind.DOEmpty == 5 and ETweenActionCustomKind.Emoji == 5)
        assert(LuaHelper.SaveFilePanel("title", "folder", "name") == "" and LuaHelper.OpenFolderPanel() == "")
        LuaHelper.InitNotification()
        LuaHelper.AddNotifications(10, "t", "s", "c")
    )");
    EXPECT_NE(ErrorOf("LuaHelper.IsEditor = true").find("read-only"), std::string::npos);
}

TEST_F(BridgeFace, LoggingAndCallbacks) {
    // Each kind of argument has its own text: none gives an empty line, nil gives "nil", and a
    // table is shown through its __tostring. A nil callback is skipped, but the length is still
    // logged. LogLuaCallstack takes its message as the only argument or as the second one after
    // nil.
    Run(R"(
        Util.Log()
        Util.Log(12)
        Util.LogWarning(nil)
        Util.TLog("tag", true)
        Util.LogError(setmetatable({}, {__tostring = function() return "shown" end}))
        LuaHelper.OnJsonCallFunc("{}", function(t) got = t end)
        assert(got == "{}")
        LuaHelper.OnCallLuaFunc("abc", nil)
        LuaHelper.LogLuaCallstack(nil, "where am I")
        LuaHelper.LogLuaCallstack("just the message")
        -- Without a script engine manager nothing is called.
        assert(Util.CallMethod("Probe", "Sum", 1, 2) == nil)
    )");
    // Whole lists are compared, so an extra line or a changed order fails too.
    EXPECT_EQ(capture.Lines(engine::ELogLevel::Info), (std::vector<std::string>{"", "12", "[tag] true"}));
    EXPECT_EQ(
        capture.Lines(engine::ELogLevel::Warning),
        (std::vector<std::string>{"nil", "OnJsonCallback data:>>{} lenght:>>2", "OnCallLuaFunc length:>>3"}));
    auto errors = capture.Lines(engine::ELogLevel::Error);
    // Asserted, since the lines below index up to the third entry.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "shown");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The trace
    // that follows the message is left open.
    EXPECT_EQ(errors[1].rfind("where am I\nstack traceback:", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("just the message\nstack traceback:", 0), 0u) << errors[2];
}

// A node is a scene object or its transform, for every search.
TEST_F(BridgeFace, SceneSearchesTakeObjectsOrTransforms) {
    // The tree is Probe/Kid/Kid, with the same name on two levels. Util.Child follows a path,
    // while the recursive searches also consider the node itself: "Probe" finds go. The single
    // search returns the outer Kid, and the plural one returns both. Peer looks among the children
    // of the node's parent, so kid finds itself.
    Run(R"(
        local go = GameObject.New("Probe")
        local kid = GameObject.New("Kid")
        kid.transform:SetParent(go.transform)
        local deep = GameObject.New("Kid")
        deep.transform:SetParent(kid.transform)
        for _, node in ipairs({go, go.transform}) do
            assert(Util.Child(node, "Kid") == kid and Util.Child(node, "Kid/Kid") == deep)
            assert(LuaHelper.FindChildRecursively(node, "Probe", false) == go)
            assert(LuaHelper.FindChildRecursively(node, "Kid", false) == kid)
            assert(#LuaHelper.FindChildsRecursively(node, "Kid", true) == 2)
        end
        assert(Util.Peer(kid.transform, "Kid") == kid and Util.Child(nil, "Kid") == nil)
        Util.ClearChild(kid.transform)
    )");
    // Cleared children are destroyed at the end of the frame, so the result is visible only after
    // a step.
    Steps(1);
    // The script's locals ended with its chunk, so the tree is looked up again by name.
    EXPECT_TRUE(Eval<bool>("Util.Child(GameObject.Find('Probe'), 'Kid/Kid') == nil"));
}

TEST_F(BridgeFace, EmptyTweensCarryTheTweenMembers) {
    // A new tween does not run until Play is called, so the callback can be attached first. The
    // members are checked by name because scripts call them on both kinds of object.
    Run(R"(
        local t = TweenPack.GetEmptyTween(1, 0.2)
        for _, name in ipairs({"Play", "Pause", "Restart", "Kill", "IsPlaying", "OnComplete"}) do
            assert(type(t[name]) == "function", name)
        end
        assert(not t:IsPlaying())
        t:OnComplete(function() done = true end)
        t:Play()
        assert(t:IsPlaying())
        local s = TweenPack.GetEmptySequence()
        for _, name in ipairs({"Append", "Join", "Prepend", "Play", "Kill"}) do
            assert(type(s[name]) == "function", name)
        end
    )");
    auto& tweens = engine::TweenManager::Instance();
    // Time is fed to the tween manager by hand instead of stepping the engine: 0.4 in all, enough
    // for the tween to finish and set done.
    for (int i = 0; i < 4; ++i) tweens.Update(0.1f, 0.1f);
    EXPECT_TRUE(Eval<bool>("done == true"));
    // The manager is one shared instance, so the sequence made here and never played is dropped
    // before another test uses it.
    tweens.Reset();
}

}  // namespace
}  // namespace rf
