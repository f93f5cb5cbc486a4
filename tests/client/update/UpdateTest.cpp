// The version check and the packed updates against an HTTPS server on loopback, stepped frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/update/MvResourceManager.h"
#include "client/update/PackedUpdate.h"
#include "client/update/RMSPackedLoad.h"
#include "client/update/VersionCheck.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/Md5Text.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebClient.h"
#include "support/DownloadServerTest.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using M = MvResourceManager;

// Gives the digest in the text form the served lists carry, taken over the bytes of the string
// without a terminating zero.
std::string Md5(const std::string& text) {
    return core::Md5Text::Of(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

using UpdateTest = test::DownloadServerTest;

// The rows follow the decision. In the first, property names match in either case and the later of
// two entries for 1.5 wins, giving v2. Without a matching entry the download list decides: a link
// gives the redirect text, an empty link its own text, and JSON that cannot be read, in either
// file, the content error.
TEST_F(UpdateTest, VersionFileDecidesTheRunOrTheRedirect) {
    struct Case {
        std::string versions, downloads;
        bool ok;
        std::string version, message;
    };
    std::vector<Case> cases = {
        {R"([{"ExeVer":"1.5","DataVer":"v1"},{"exever":"1.5","dataver":"v2"}])", "[]", true, "v2", ""},
        {"[]", R"([{"Platform":"KLD_Android","Url":"https://x.test/app"}])", false, "",
         M::ERRORTEXT_CONTENT_BINARY},
        {R"([{"ExeVer":"1.4","DataVer":"v1"}])", R"([{"Platform":"KLD_Android","Url":""}])", false, "",
         M::ERRORTEXT_APP_URL},
        {R"([{"ExeVer":"1.4","DataVer":"v1"}])", "not json", false, "", M::ERRORTEXT_CONTENT_FTP},
        {"{ nope", "[]", false, "", M::ERRORTEXT_CONTENT_FTP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versions);
        Serve("ResourcePath_ANDROID.dat", c.versions);
        Serve("APP_DownloadPath.dat", c.downloads);
        // The text is static and would carry over from the row before, so it is emptied to prove
        // that this run set it. The version is not reset here: the second row expects "" after the
        // first left v2, so Initialize has to clear it.
        M::dialogText = "";
        M::Initialize();
        EXPECT_EQ(M::initialized, c.ok);
        EXPECT_EQ(M::resourceVersion(), c.version);
        EXPECT_EQ(M::dialogText(), c.message);
    }
    // The second row had a link; after the later failures it must be gone.
    EXPECT_EQ(M::dialogUrl(), "");
    // A running client learns that the server moved on.
    Serve("ResourcePath_ANDROID.dat", R"([{"ExeVer":"1.5","DataVer":"v1"}])");
    M::Initialize();
    ASSERT_TRUE(M::initialized);
    Serve("ResourcePath_ANDROID.dat", R"([{"ExeVer":"1.5","DataVer":"v9"}])");
    // A failed check reports the change but leaves the running version at v1, although the server
    // now names v9.
    EXPECT_FALSE(M::CheckVersion());
    EXPECT_EQ(M::dialogText(), M::ERRORTEXT_CHECK_DATA);
    EXPECT_EQ(M::resourceVersion(), "v1");
    // The spelling follows the logged message letter for letter, so the two must change together.
    EXPECT_TRUE(Logged("Current Reosurce Version : v1"));
}

TEST_F(UpdateTest, TheRedirectButtonOpensTheLinkEveryTime) {
    Serve("ResourcePath_ANDROID.dat", "[]");
    // The entry for the other platform comes first, so taking simply the first link would fail
    // here.
    Serve(
        "APP_DownloadPath.dat",
        R"([{"Platform":"KLD_iOS","Url":"https://no"},{"Platform":"KLD_Android","Url":"https://x.test/app"}])");
    M::Initialize();
    EXPECT_EQ(M::dialogUrl(), "https://x.test/app");
    M::ClickDialog();
    // The dialog stays open after a click, so a second click opens the link again.
    M::ClickDialog();
    EXPECT_EQ(Count("Open URL : https://x.test/app"), 2);
    EXPECT_TRUE(M::dialogVisible);
}

// Each list line takes another way: a matching file, an empty line, a file to replace, one whose
// content misses its digest, one the server lacks, a name leading out of the folder, and a line
// with too few fields.
TEST_F(UpdateTest, ScriptUpdateSkipsWhatMatchesAndRefusesWhatDoesNot) {
    M::resourceVersion = "v1";
    const std::string game = "Game = {}\n", net = "Network = {}\n", bad = "evil()\n";
    Local("Lua/Game.lua", game);  // up to date
    Local("Lua/Net.lua", "old");  // differs: replaced
    // The first line ends in "\r\n". The carriage return must not count as part of the digest, or
    // Game would look changed and raise the number of updates from 3 to 4.
    Serve("v1/LuaScripts/LuaScripts.dat", "Lua/Game.lua|" + Md5(game) + "\r\n\nLua/Net.lua|" + Md5(net) +
                                              "\nLua/Bad.lua|" + Md5("something else") + "\nLua/Gone.lua|" +
                                              Md5("x") + "\n../escape.lua|" + Md5(bad) + "\nshort-line\n");
    Serve("v1/LuaScripts/Lua/Net.lua", net);
    Serve("v1/LuaScripts/Lua/Bad.lua", bad);
    // Its digest in the list is right, so the digest check alone would let it through; the name is
    // what gets it refused.
    Serve("v1/LuaScripts/escape.lua", bad);
    M::UpdateLuaScripts();
    // UpdateLuaScripts only starts the work and the frames carry it on. Refused and missing files
    // do not keep it from finishing.
    StepUntil([] { return M::luaInitialized(); });
    EXPECT_EQ(Read(data / "Lua/Net.lua"), net);
    EXPECT_FALSE(fs::exists(data / "Lua/Bad.lua"));
    EXPECT_FALSE(fs::exists(data / "Lua/Gone.lua"));
    EXPECT_FALSE(fs::exists(*folder / "escape.lua"));
    EXPECT_EQ(Count("Update Lua : "), 3);  // Net, Bad, Gone
    EXPECT_TRUE(log->Contains("LuaScripts.dat : line 7 skipped: fewer fields than the list uses"));
    // 8 lines: Game, empty, Net, the short one and the trailing empty one count; Bad, Gone and the refused
    // name do not.
    EXPECT_EQ(M::luaScriptsDownloadCount(), 8.0f);
    EXPECT_EQ(M::luaScriptsCount(), 5.0f);
}

// 1 of 8 is 12.5% and shows 12, 3 of 8 is 37.5% and shows 38; rounding halves up would show 13 for
// the first. With nothing listed the division would be 0 by 0, and the text must still say 0%.
TEST_F(UpdateTest, ProgressTextRoundsHalvesToEven) {
    struct Case {
        float done, listed;
        std::string text;
    };
    for (const Case& c :
         std::vector<Case>{{1, 8, "載入遊戲 (12%)."}, {3, 8, "載入遊戲 (38%)."}, {0, 0, "載入遊戲 (0%)."}}) {
        M::luaScriptsCount = c.done;
        M::luaScriptsDownloadCount = c.listed;
        M::dotCount = 1;
        // A due time of 0 makes the refresh run at once in each round.
        M::nextUpdateTime = 0;
        M::RefreshLuaProgress();
        EXPECT_EQ(M::loadingText(), c.text);
    }
    // The dots cycle from one to six, and nothing more happens within the second.
    M::RefreshLuaProgress();
    EXPECT_EQ(M::loadingText(), "載入遊戲 (0%).");
    // The text was composed with one dot and the count then moved on to 2, ready for the next
    // refresh. The second call came too early to change either.
    EXPECT_EQ(M::dotCount(), 2);
}

TEST_F(UpdateTest, ErrorStatesShowTheirTextAndAreLogged) {
    // The wording picks the state, and text after "Disk full" does not disturb the match. An empty
    // message falls back to the load error.
    EXPECT_EQ(M::GetErrorState("Disk full, and more"), M::EState::SaveDataError);
    EXPECT_EQ(M::GetErrorState("Sharing violation"), M::EState::SaveDataError);
    EXPECT_EQ(M::GetErrorState(""), M::EState::LoadDataError);
    M::SetState(M::EState::Downloading);
    EXPECT_FALSE(M::dialogVisible);
    EXPECT_TRUE(Logged("Resource State : Downloading"));
    M::SetState(M::EState::DepressError);
    EXPECT_EQ(M::dialogText(), M::ERRORTEXT_DEPRESS_DATA);
    EXPECT_TRUE(Logged("Resource State : DepressError"));
}

TEST_F(UpdateTest, ImagePackUnpacksLeftoversRewritesRecordsAndDropsNumberedJma) {
    M::resourceVersion = "v1";
    // Numbered archives go, others stay.
    for (auto name : {"A_1", "A_100", "A_101", "A_0", "A"}) Local(std::string("Jma/") + name + ".jmxa", "x");
    // One member already installed but recorded twice; one whose .lz4 waits from an interrupted run.
    const std::string one = "first picture", two(5000, 'p');
    // Packs a text as one chunk with the writer's own encoder, which gives the same form as a
    // downloaded .lz4 member.
    auto lz4 = [](const std::string& raw) {
        std::vector<std::uint8_t> out;
        core::ChunkStreamWriter::EncodeChunk(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()),
            out);
        return std::string(out.begin(), out.end());
    };
    Local("Jma/One.jmxa", one);
    // The old record holds a wrong digest first and the right one second. The rewritten file must
    // have a single line for this member.
    Local("Jma.dat", "Jma/One.jmxa|OLD\nJma/One.jmxa|" + Md5(one) + "\n");
    Local("Jma/Two.jmxa.lz4", lz4(two));
    // The fields are name, digest, unpacked size and packed size. The packed size 1 for One is
    // made up, which does no harm because an installed member is not fetched. For Two it is the
    // real length of the waiting file.
    Serve("v1/ResourcesPacked/Jma.dat",
          "Jma/One.jmxa|" + Md5(one) + "|" + std::to_string(one.size()) + "|1\n" + "Jma/Two.jmxa|" +
              Md5(two) + "|" + std::to_string(two.size()) + "|" + std::to_string(lz4(two).size()) + "\n");
    M::UpdateImagePack(false, {"Jma.dat"});
    // The end of the image check does not mean that unpacking is over, so the test also waits for
    // the decompression count to reach 0.
    StepUntil([] { return M::checkImageDone() && RMSPackedLoad::Instance().totalDecompressCount == 0; });
    // A few more frames let the work that follows the last unpacking finish before the files are
    // examined.
    for (int i = 0; i < 5; ++i) engine->Step();
    // Numbers 1 to 100 are dropped; 0, 101 and a name without a number lie just outside and stay.
    EXPECT_FALSE(fs::exists(data / "Jma/A_1.jmxa"));
    EXPECT_FALSE(fs::exists(data / "Jma/A_100.jmxa"));
    EXPECT_TRUE(fs::exists(data / "Jma/A_101.jmxa"));
    EXPECT_TRUE(fs::exists(data / "Jma/A_0.jmxa"));
    EXPECT_TRUE(fs::exists(data / "Jma/A.jmxa"));
    EXPECT_EQ(Read(data / "Jma/Two.jmxa"), two);
    EXPECT_FALSE(fs::exists(data / "Jma/Two.jmxa.lz4"));
    // The waiting .lz4 is unpacked instead of being fetched again.
    EXPECT_EQ(Count("Download Start : "), 0);
    // Only name and digest are kept, in the order of the server's list.
    EXPECT_EQ(Read(data / "Jma.dat"), "Jma/One.jmxa|" + Md5(one) + "\nJma/Two.jmxa|" + Md5(two) + "\n");
}

}  // namespace
}  // namespace rf
