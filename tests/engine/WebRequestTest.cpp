// Web requests against an HTTPS server on loopback: responses, forms, failures, trust, limits, and the
// way a routine waits on a transfer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebClient.h"
#include "engine/WebRequest.h"
#include "support/TestTlsServer.h"

namespace rf::engine {
namespace {

namespace fs = std::filesystem;

class WebRequestTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new fs::path(fs::temp_directory_path() / ("rf_web_" + std::to_string(::getpid())));
        certs = new test::TestCertificates(*folder / "trusted");
        strangers = new test::TestCertificates(*folder / "untrusted", "Somebody Else");
    }
    static void TearDownTestSuite() {
        delete certs;
        delete strangers;
        fs::remove_all(*folder);
        delete folder;
    }
    void SetUp() override {
        server = std::make_unique<test::TestTlsServer>(*certs);
        auto& s = server->server;
        s.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ports.insert(req.remote_port);
            res.set_header("X-Answer", "42");
            res.set_content("hello world", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string out = req.get_header_value("Content-Type") + "\n" + req.body;
            if (req.is_multipart_form_data()) {
                out = "multipart";
                for (auto& [name, file] : req.files)
                    out += "\n" + name + "=" + file.content + ";" + file.filename;
            }
            res.set_content(out, "text/plain");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("x", 1);
                    return true;
                }
                // Silent for up to ten seconds, or until the test is over.
                for (int i = 0; i < 200 && !stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sink.done();
                return true;
            });
        });
        s.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            // DRIPS pieces, DRIP_GAP apart: a transfer that is mostly waiting on the network.
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset > 0) std::this_thread::sleep_for(DRIP_GAP);
                if (offset >= DRIPS * DRIP_SIZE || stopping) {
                    sink.done();
                    return true;
                }
                std::string piece(DRIP_SIZE, 'd');
                sink.write(piece.data(), piece.size());
                return true;
            });
        });
        server->Start();
    }
    void TearDown() override {
        engine.reset();
        stopping = true;
        server.reset();
    }
    Settings Trusting() const {
        Settings s;
        s.clock = EClockMode::Fixed;
        s.fps = 30;
        s.caFile = certs->CaFile();
        return s;
    }
    // Steps frames until the request is done (or a frame limit passes, in real seconds).
    void StepUntilDone(WebRequest& request) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request.IsDone() && std::chrono::steady_clock::now() < until) {
            engine->Step();
            engine->Web().Wait(0.01);
        }
    }

    static constexpr std::size_t DRIPS = 10;
    static constexpr std::size_t DRIP_SIZE = 1024;
    static constexpr std::chrono::milliseconds DRIP_GAP{80};

    static fs::path* folder;
    static test::TestCertificates* certs;
    static test::TestCertificates* strangers;
    std::unique_ptr<test::TestTlsServer> server;
    std::unique_ptr<Engine> engine;
    std::set<int> ports;
    std::atomic<bool> stopping{false};
};

fs::path* WebRequestTest::folder = nullptr;
test::TestCertificates* WebRequestTest::certs = nullptr;
test::TestCertificates* WebRequestTest::strangers = nullptr;

TEST_F(WebRequestTest, GetReadsCodeHeadersAndBodyAndReusesTheConnection) {
    engine = std::make_unique<Engine>(Trusting());
    for (int i = 0; i < 3; ++i) {
        auto request = WebRequest::Get(server->Url("/hello"));
        request->Send();
        EXPECT_TRUE(request->isSent());
        StepUntilDone(*request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->responseCode(), 200);
        EXPECT_EQ(request->body(), "hello world");
        EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
        EXPECT_EQ(request->GetResponseHeader("X-ANSWER"), "42");
        EXPECT_EQ(request->GetResponseHeader("X-Missing"), "");
        EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
    }
    // Three requests, one connection: the client port never changed.
    EXPECT_EQ(ports.size(), 1u);
}

TEST_F(WebRequestTest, PostsFormsMultipartAndRawBodies) {
    engine = std::make_unique<Engine>(Trusting());
    auto form = WebRequest::Post(server->Url("/echo"), {{"name", "Li Mu Bai"}, {"sect", "武當&劍"}});
    EXPECT_TRUE(form->SendSync());
    EXPECT_EQ(form->body(),
              "application/x-www-form-urlencoded\nname=Li+Mu+Bai&sect=%E6%AD%A6%E7%95%B6%26%E5%8A%8D");

    auto multipart = WebRequest::PostMultipart(
        server->Url("/echo"), {{"token", "abc", "", ""}, {"shot", "PNG\0bytes", "a.png", "image/png"}});
    EXPECT_TRUE(multipart->SendSync());
    EXPECT_EQ(multipart->body(), "multipart\nshot=PNG;a.png\ntoken=abc;");

    auto raw = WebRequest::PostRaw(server->Url("/echo"), "{\"a\":1}", "application/json");
    EXPECT_TRUE(raw->SendSync());
    EXPECT_EQ(raw->body(), "application/json\n{\"a\":1}");
}

TEST_F(WebRequestTest, FailuresAreDoneWithAnErrorText) {
    engine = std::make_unique<Engine>(Trusting());
    auto missing = WebRequest::Get(server->Url("/nothing-here"));
    EXPECT_FALSE(missing->SendSync());
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");

    // A port nobody listens on.
    int port = server->port;
    stopping = true;
    server.reset();
    auto refused = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/hello");
    EXPECT_FALSE(refused->SendSync());
    EXPECT_EQ(refused->responseCode(), 0);
    EXPECT_NE(refused->error(), "");

    auto scheme = WebRequest::Get("file:///etc/passwd");
    EXPECT_FALSE(scheme->SendSync());
    EXPECT_NE(scheme->error(), "");
    EXPECT_EQ(scheme->body(), "");
}

TEST_F(WebRequestTest, CertificatesAreAlwaysVerified) {
    // Without the extra CA the server's certificate does not validate.
    Settings plain = Trusting();
    plain.caFile.clear();
    engine = std::make_unique<Engine>(plain);
    auto untrusted = WebRequest::Get(server->Url("/hello"));
    EXPECT_FALSE(untrusted->SendSync());
    EXPECT_EQ(untrusted->responseCode(), 0);
    EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();

    // Another CA does not help either; the right one does.
    Settings other = Trusting();
    other.caFile = strangers->CaFile();
    engine.reset();
    engine = std::make_unique<Engine>(other);
    EXPECT_FALSE(WebRequest::Get(server->Url("/hello"))->SendSync());
    engine.reset();
    engine = std::make_unique<Engine>(Trusting());
    EXPECT_TRUE(WebRequest::Get(server->Url("/hello"))->SendSync());
    // The name must match as well: the certificate names 127.0.0.1 and localhost only.
    auto wrongName = WebRequest::Get("https://127.0.0.2:" + std::to_string(server->port) + "/hello");
    EXPECT_FALSE(wrongName->SendSync());
}

TEST_F(WebRequestTest, ATransferThatStallsFailsLikeANetworkError) {
    Settings s = Trusting();
    s.stallTimeout = 1;
    engine = std::make_unique<Engine>(s);
    auto stalled = WebRequest::Get(server->Url("/stall"));
    // The server would finish after its pause; the limit ends the transfer first.
    EXPECT_FALSE(stalled->SendSync());
    EXPECT_NE(stalled->error().find("Timeout"), std::string::npos) << stalled->error();
}

TEST_F(WebRequestTest, ARoutineResumesInThePassAfterItsTransferFinished) {
    engine = std::make_unique<Engine>(Trusting());
    auto request = WebRequest::Get(server->Url("/hello"));
    std::vector<std::uint64_t> resumedAt;
    std::string seen;
    auto task = [&]() -> Enumerator {
        co_yield request->Send();
        resumedAt.push_back(Time::frameCount());
        seen = request->body();
    };
    engine->Routines().Start(task().Share());
    StepUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    // Polling comes first in the routine pass, so the frame that saw the end also resumed the routine.
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_EQ(resumedAt[0], Time::frameCount());
    EXPECT_EQ(seen, "hello world");
}

// CPU seconds of the calling thread (the server's threads do not count).
double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the engine's own loop on a real clock until a routine has fetched /drip; what it cost.
struct DripRun {
    std::uint64_t frames = 0;
    double wall = 0;
    double cpu = 0;
    std::size_t received = 0;
};

TEST_F(WebRequestTest, AnUnlimitedLoopSleepsOnTransfersInsteadOfSpinning) {
    // No --fps and no target rate: frames are unlimited. The only routine waits on the network, so the
    // loop sleeps on the transfer's socket; spinning would run tens of thousands of frames and burn the
    // whole wall time on this thread.
    Settings s = Trusting();
    s.clock = EClockMode::Real;
    s.fps = 0;
    engine = std::make_unique<Engine>(s);
    DripRun run;
    auto request = WebRequest::Get(server->Url("/drip"));
    auto task = [&]() -> Enumerator {
        co_yield request->Send();
        run.received = request->body().size();
        Application::Quit();
    };
    engine->Routines().Start(task().Share());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    engine->Run();
    run.cpu = ThreadCpuSeconds() - cpuStart;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.frames = Time::frameCount();
    std::printf("unlimited frames over a slow transfer: %llu frames, %.3f s wall, %.3f s CPU\n",
                static_cast<unsigned long long>(run.frames), run.wall, run.cpu);
    ASSERT_EQ(run.received, DRIPS * DRIP_SIZE) << request->error();
    EXPECT_GE(run.wall, 0.5);
    // Idle frames come at most 30 a second, plus one for each piece that arrives.
    EXPECT_LT(run.frames, static_cast<std::uint64_t>(run.wall * 30 * 3 + DRIPS * 4 + 10));
    // Loosely: a spinning loop would use about all of it.
    EXPECT_LT(run.cpu, run.wall * 0.5);
}

// Done once the engine has run a given number of frames: work that moves on a frame at a time.
class FramesOperation final : public AsyncOperation {
  public:
    explicit FramesOperation(std::uint64_t frames) : frames_(frames) {}
    bool IsDone() const override { return Time::frameCount() >= frames_; }

  private:
    std::uint64_t frames_;
};

TEST_F(WebRequestTest, AnUnlimitedLoopKeepsSteppingWhileOtherWorkWantsFrames) {
    // A transfer is in flight, but a routine also needs frames (one at a time, or an operation that
    // moves on per frame): those 300 frames must not be slowed to the idle rate (which takes 10 s).
    Settings s = Trusting();
    s.clock = EClockMode::Real;
    s.fps = 0;
    for (bool perFrame : {true, false}) {
        engine = std::make_unique<Engine>(s);
        auto request = WebRequest::Get(server->Url("/drip"));
        request->Send();
        auto task = [&]() -> Enumerator {
            if (perFrame) {
                while (Time::frameCount() < 300) co_yield nullptr;
            } else {
                co_yield std::make_shared<FramesOperation>(300);
            }
            Application::Quit();
        };
        engine->Routines().Start(task().Share());
        const auto start = std::chrono::steady_clock::now();
        engine->Run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(Time::frameCount(), 300u);
        EXPECT_LT(wall, 3.0) << (perFrame ? "one frame at a time" : "per-frame operation");
        engine.reset();
    }
}

TEST_F(WebRequestTest, APacedLoopKeepsItsFrameRateWhileTransfersMoveBytes) {
    // Each arriving piece wakes the wait so curl reads it, but no frame starts before its time: frame k
    // starts at least k - 1 intervals after the loop did (a busy machine only makes frames late).
    Settings s = Trusting();
    s.clock = EClockMode::Real;
    s.fps = 20;
    engine = std::make_unique<Engine>(s);
    auto request = WebRequest::Get(server->Url("/drip"));
    std::size_t received = 0;
    auto task = [&]() -> Enumerator {
        co_yield request->Send();
        received = request->body().size();
        // A few more frames after the transfer, which an early frame would have borrowed from.
        co_yield WaitForSecondsRealtime{0.3};
        Application::Quit();
    };
    std::vector<double> starts;
    engine->AddHook(EFramePhase::BeforeUpdate, [&] { starts.push_back(Time::realtimeSinceStartup()); });
    engine->Routines().Start(task().Share());
    const double loopStart = Time::realtimeSinceStartup();
    engine->Run();
    ASSERT_EQ(received, DRIPS * DRIP_SIZE) << request->error();
    ASSERT_GE(starts.size(), 10u);
    for (std::size_t k = 0; k < starts.size(); ++k)
        EXPECT_GE(starts[k] - loopStart, static_cast<double>(k) * 0.05 - 0.002) << "frame " << k + 1;
    const double wall = Time::realtimeSinceStartup() - loopStart;
    EXPECT_LE(starts.size(), static_cast<std::size_t>(wall * 20) + 2);
}

TEST_F(WebRequestTest, DisposeStopsARunningTransfer) {
    engine = std::make_unique<Engine>(Trusting());
    auto request = WebRequest::Get(server->Url("/stall"));
    request->Send();
    engine->Step();
    request->Dispose();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_EQ(engine->Web().ActiveCount(), 0u);
    request->Send();  // already sent: nothing happens
    EXPECT_EQ(engine->Web().ActiveCount(), 0u);
}

TEST(ApplicationOpenUrl, LogsTheUrlAndRunsTheOpenerWithItAsTheOneArgument) {
    auto log = std::make_shared<CaptureLogSink>();
    Log::AddSink(log);
    fs::path out = fs::temp_directory_path() / ("rf_opener_" + std::to_string(::getpid()));
    fs::path script = out.string() + ".sh";
    { std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n"; }
    fs::permissions(script, fs::perms::owner_all);
    Settings s;
    s.urlOpener = script.string();
    {
        Engine engine(s);
        Application::OpenURL("https://example.org/get?a=1&b=$(rm -rf x)");
    }
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "1|https://example.org/get?a=1&b=$(rm -rf x)");
    EXPECT_TRUE(log->Contains("Open URL : https://example.org/get?a=1&b=$(rm -rf x)"));
    Log::RemoveSink(log);
    fs::remove(out);
    fs::remove(script);
}

}  // namespace
}  // namespace rf::engine
