// The connection end to end against an independent peer (peer.py, written from the wire table alone),
// through a booted client whose Network.OnSocket records every event it is handed.
#include "client/net/NetworkManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PeerProcess.h"
#include "client/boot/ClientApp.h"
#include "client/boot/Main.h"
#include "client/bridge/LuaManager.h"
#include "client/context/ClientContext.h"
#include "client/context/ClientSettings.h"
#include "client/context/Facade.h"
#include "client/net/NetEventQueue.h"
#include "client/net/Protocal.h"
#include "client/net/SocketClient.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "support/LogCapture.h"

namespace rf {
namespace {

using test::PeerProcess;

// Boots a client on a temporary script tree, connects it to a peer process and compares what
// reaches Lua as text. This handler appends each event to Got as "code:hex", with "nil" for no
// data, and Take drains that list, so an exact match also proves that no other event came. Tests
// queue bytes at the peer with "frame" and choose with "flush" how many go out in one write, then
// step the engine. Boot must come before any use of net, and ConnectTo before traffic.
constexpr const char* NETWORK_SCRIPT = R"(
Network = {}
Got = {}
local function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
function Network.OnSocket(code, data)
    Got[#Got + 1] = code .. ":" .. (data == nil and "nil" or hex(data))
    if FailOn == code then error("handler failed on " .. code) end
end
)";

class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name and process id keep runs side by side from sharing a directory, which
        // remove_all would otherwise wipe under each other.
        root = std::filesystem::temp_directory_path() /
               ("rf_net_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Lua" / "Logic");
        std::ofstream(root / "Lua" / "Logic" / "Game.lua") << "Game = {}\n";
        std::ofstream(root / "Lua" / "Logic" / "Network.lua")
            << (withHandler ? NETWORK_SCRIPT : "Network = {}\n");
        settings.clock = engine::EClockMode::Fixed;
        settings.dataPath = root;
        settings.appPath = RF_SOURCE_DIR "/app";
        settings.xorKey = KEY;
    }
    void TearDown() override {
        // The engine goes before the directory that the client was given as its data path.
        engine.reset();
        std::filesystem::remove_all(root);
    }

    // Settings must be complete before this call, since the engine and client start from them
    // here. A failed ASSERT leaves only this helper, not the calling test, so net may still be
    // null afterwards.
    void Boot() {
        settings.skipUpdate = true;
        engine = std::make_unique<engine::Engine>(settings);
        ClientApp::Start(*engine, settings);
        for (int i = 0; i < 4; ++i) engine->Step();
        ASSERT_EQ(Main::state, Main::EState::Complete);
        net = Facade::Instance().GetManager<NetworkManager>("NetworkManager");
        ASSERT_NE(net, nullptr);
    }

    bool Lua(const std::string& code) {
        return Facade::Instance().GetManager<LuaManager>("LuaManager")->State()->DoString(code);
    }

    // The events delivered since last asked, "code:hex" separated by spaces.
    std::string Take() {
        // "Got or {}" covers a client whose scripts never defined the handler. Resetting Got here
        // is what makes each call return only new events.
        Lua("__got = table.concat(Got or {}, ' '); Got = {}");
        lua_State* L = Facade::Instance().GetManager<LuaManager>("LuaManager")->State()->Raw();
        lua_getglobal(L, "__got");
        // The text is copied before the pop, because Lua may free the string once it is off the
        // stack.
        std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return s;
    }

    // Steps frames until something is delivered (at most ~3 s), giving what was.
    std::string StepUntilEvent() {
        for (int i = 0; i < 300; ++i) {
            engine->Step();
            std::string got = Take();
            if (!got.empty()) return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "<nothing>";
    }

    // Waits until the peer's last write is waiting in the client's socket, then runs one frame.
    std::string StepOnceReadable() {
        for (int i = 0; i < 300 && !net->socket()->canread(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // canread turns true at the first bytes, so this short pause lets the rest of the write
        // arrive before the single frame runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine->Step();
        return Take();
    }

    void ConnectTo(PeerProcess& peer, const char* host = "127.0.0.1") {
        net->Connect(host, peer.port);
        peer.Do("accept");
        ASSERT_EQ(StepUntilEvent(), "101:nil");
    }

    // Searches everything captured since the last Clear, so a test that repeats a connection
    // clears the sink first to avoid matching an older line.
    bool Logged(const std::string& text) const {
        for (const auto& e : log.Sink()->Entries()) {
            if (e.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Given to both the client's settings and the peer; the two ends must agree on it to read each
    // other's frames.
    static constexpr int KEY = 0x5C;
    bool withHandler = true;
    std::filesystem::path root;
    ClientSettings settings;
    std::unique_ptr<engine::Engine> engine;
    NetworkManager* net = nullptr;
    test::LogCapture log;
};

// A frame is its body plus six bytes, so 8 + 11 + 3 makes the 22 flushed. Both whole frames must
// come out in one engine step, and the three leftover bytes must be kept until the rest arrives.
TEST_F(NetTest, TwoFramesAndAPartialThirdInOneRead) {
    Boot();
    PeerProcess peer(KEY);
    ConnectTo(peer);
    peer.Do("frame 6869");          // "hi", 8 bytes
    peer.Do("frame 7468657265");    // "there", 11 bytes
    peer.Do("frame 746869726421");  // "third!", 12 bytes
    peer.Do("flush 22");            // both whole frames and 3 bytes of the third, in one write
    EXPECT_EQ(StepOnceReadable(), "104:6869 104:7468657265");
    engine->Step();
    EXPECT_EQ(Take(), "");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:746869726421");
}

// Four bytes are less than the six that come before the body, so the client must wait without
// taking a length from them.
TEST_F(NetTest, HeaderSplitAfterFourBytes) {
    Boot();
    PeerProcess peer(KEY);
    ConnectTo(peer);
    peer.Do("frame 616263");
    peer.Do("flush 4");
    EXPECT_EQ(StepOnceReadable(), "");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:616263");
}

TEST_F(NetTest, EmptyBodiesGiveNilAndTheLastOneWaitsForMoreBytes) {
    Boot();
    PeerProcess peer(KEY);
    ConnectTo(peer);
    peer.Do("frame -");
    peer.Do("frame 7a");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:nil 104:7a");
    // An empty frame that ends the data is held back until one more byte arrives.
    peer.Do("frame -");
    peer.Do("frame 7979");
    peer.Do("flush 6");
    EXPECT_EQ(StepOnceReadable(), "");
    for (int i = 0; i < 3; ++i) engine->Step();
    EXPECT_EQ(Take(), "");
    // This one byte belongs to the next frame. It releases the empty frame and must itself be
    // kept, since the remaining seven bytes complete "yy".
    peer.Do("flush 1");
    EXPECT_EQ(StepOnceReadable(), "104:nil");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:7979");
}

// Length 5 is below the six bytes even an empty frame takes, and 70000 is over the 65536 limit set
// for the second case. The good frame ahead of the bad header is still delivered. The raw byte
// after it is needed because a header that ends the data would be left waiting.
TEST_F(NetTest, BrokenOrOversizedLengthEndsTheConnectionWithException) {
    struct Case {
        const char* name;
        const char* header;
        std::uint64_t maxFrame;
    };
    for (const Case& c :
         {Case{"length 5", "header 5", 0}, Case{"over net.max_frame", "header 70000", 65536}}) {
        SCOPED_TRACE(c.name);
        if (c.maxFrame) settings.maxFrame = c.maxFrame;
        Boot();
        PeerProcess peer(KEY);
        ConnectTo(peer);
        peer.Do("frame 6f6b");
        peer.Do(c.header);
        peer.Do("raw 78");
        peer.Do("flush");
        EXPECT_EQ(StepOnceReadable(), "104:6f6b 102:nil");
        EXPECT_TRUE(Logged("Connection was closed by the server:>"));
        EXPECT_TRUE(Logged(" Distype:>Exception"));
        EXPECT_FALSE(net->socket()->connected());
        EXPECT_EQ(peer.Do("eof"), "yes");
        // Ends this client so that the next case can boot a fresh one with its own maxFrame.
        engine.reset();
    }
}

// Data sent before connecting is dropped, not queued: the peer's list starts with "one" and has no
// "early". The peer reports bodies already unscrambled.
TEST_F(NetTest, SendFramesAndScramblesAndRefusesWhenNotConnected) {
    Boot();
    net->Send(std::span<const std::uint8_t>());
    const std::string early = "early";
    net->Send(std::span(reinterpret_cast<const std::uint8_t*>(early.data()), early.size()));
    EXPECT_TRUE(Logged("client.connected----->>false"));
    PeerProcess peer(KEY);
    ConnectTo(peer);
    log.Sink()->Clear();
    net->Send(std::span<const std::uint8_t>());  // nothing sent, nothing logged
    // From the scripts, with a Lua string and with a DataBuffer's bytes.
    ASSERT_TRUE(Lua(R"(
        local nm = LuaHelper.GetNetManager()
        nm:Send("one")
        local b = DataBuffer.New()
        b:WriteUInt16(1) b:WriteInt32(-2) b:WriteFloat(1.0)
        nm:Send(b:ToBytes())
    )"));
    EXPECT_EQ(peer.Do("received"), "6f6e65,0100feffffff3f800000");
    EXPECT_TRUE(log.Sink()->Entries().empty()) << log.Sink()->Entries().front().text;
}

// The extra steps show that 105 is queued once, not again on every frame while the network stays
// unreachable.
TEST_F(NetTest, AirplaneModeQueuesInternetAndOpensNothing) {
    Boot();
    PeerProcess peer(KEY);
    engine::Application::SetInternetReachability(engine::ENetworkReachability::NotReachable);
    net->Connect("127.0.0.1", peer.port);
    EXPECT_EQ(StepUntilEvent(), "105:nil");
    EXPECT_FALSE(net->socket()->connected());
    for (int i = 0; i < 5; ++i) engine->Step();
    EXPECT_EQ(Take(), "");
}

TEST_F(NetTest, LosingReachabilityWhileConnectedClosesWithInternet) {
    Boot();
    PeerProcess peer(KEY);
    ConnectTo(peer);
    engine::Application::SetInternetReachability(engine::ENetworkReachability::NotReachable);
    // One frame both notices the loss and delivers the event.
    engine->Step();
    EXPECT_EQ(Take(), "105:nil");
    EXPECT_FALSE(net->socket()->connected());
    EXPECT_EQ(peer.Do("eof"), "yes");
}

// Seven bytes are the six before the body and one of its four. Had they been kept, the new
// connection's first three bytes would be taken as the end of "lost".
TEST_F(NetTest, DisconnectClosesQuietlyAndReconnectDropsThePartialFrame) {
    Boot();
    PeerProcess peer(KEY);
    ConnectTo(peer);
    peer.Do("frame 6c6f7374");  // "lost": only its first 7 bytes arrive
    peer.Do("flush 7");
    EXPECT_EQ(StepOnceReadable(), "");
    // A second connect closes the old connection first; nothing reports its end.
    peer.Do("discard");
    net->Connect("127.0.0.1", peer.port);
    peer.Do("accept");
    EXPECT_EQ(StepUntilEvent(), "101:nil");
    peer.Do("frame 6e6577");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:6e6577");
    // The scripts' Disconnect: the socket closes, no event.
    ASSERT_TRUE(Lua("LuaHelper.GetNetManager():Disconnect()"));
    EXPECT_EQ(peer.Do("eof"), "yes");
    for (int i = 0; i < 5; ++i) engine->Step();
    EXPECT_EQ(Take(), "");
}

// A server that closes and a connect that is refused both reach the scripts as 102; only the log
// text tells them apart.
TEST_F(NetTest, ServerClosingAndRefusedConnectsReachTheScripts) {
    Boot();
    {
        PeerProcess peer(KEY);
        ConnectTo(peer);
        peer.Do("close");
        EXPECT_EQ(StepUntilEvent(), "102:nil");
        EXPECT_TRUE(Logged(
            "Connection was closed by the server:>the server closed the connection Distype:>Exception"));
    }
    // Nothing listens on the port any more: the connect fails, is logged, and the scripts hear of it.
    int port;
    {
        PeerProcess gone(KEY);
        // The port is saved before the peer is destroyed at the end of this block, which leaves
        // nothing listening there.
        port = gone.port;
    }
    log.Sink()->Clear();
    net->Connect("127.0.0.1", port);
    EXPECT_EQ(StepUntilEvent(), "102:nil");
    EXPECT_TRUE(Logged("Connection failed:>"));
}

TEST_F(NetTest, IPv6Connects) {
    Boot();
    PeerProcess peer(KEY, true);
    ConnectTo(peer, "::1");
    EXPECT_EQ(net->socket()->currentAddressFamily(), EAddressFamily::InterNetworkV6);
    peer.Do("frame 7636");
    peer.Do("flush");
    EXPECT_EQ(StepOnceReadable(), "104:7636");
}

// The fixture has already run SetUp with the handler in place, so the second call rewrites the
// scripts without it before Boot. Events stay queued until Network.OnSocket exists, then all go
// out in order in one frame. The handler records an event before it raises, so 103 is still in the
// list.
TEST_F(NetTest, EventsWaitForTheHandlerAndAFailingHandlerDoesNotStopTheRest) {
    withHandler = false;
    SetUp();
    Boot();
    NetworkManager::AddEvent(Protocal::Disconnect);
    NetworkManager::AddEvent(Protocal::Message, "ab");
    NetworkManager::AddEvent(Protocal::Message, "");
    for (int i = 0; i < 3; ++i) engine->Step();
    EXPECT_EQ(NetworkManager::Events().Size(), 3u);
    ASSERT_TRUE(Lua(NETWORK_SCRIPT));
    ASSERT_TRUE(Lua("FailOn = 103  LuaHelper.GetNetManager():AddEvent(105, nil)"));
    engine->Step();
    EXPECT_EQ(Take(), "103:nil 104:6162 104:nil 105:nil");
    EXPECT_TRUE(Logged("handler failed on 103"));
}

}  // namespace
}  // namespace rf
