#pragma once
// The client's download server for its update and fetch tests: per test, an HTTPS server on loopback
// serving a fresh tree folder, a fresh data folder, an engine on a fixed 30 fps clock that trusts the
// server's CA, the log captured, and the download host pointing at the server. The certificates are
// made once per suite, in a folder of the suite's own that holds the trees and data folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "client/update/MvResourceManager.h"
#include "engine/Engine.h"
#include "engine/WebClient.h"
#include "support/EngineFixture.h"
#include "support/TestTlsServer.h"

namespace rf::test {

class DownloadServerTest : public engine::testing::EngineTest {
  protected:
    static void SetUpTestSuite() {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("rf_" + suite + "_" + std::to_string(::getpid())));
        certs = new TestCertificates(*folder / "tls");
    }
    static void TearDownTestSuite() {
        delete certs;
        certs = nullptr;
        std::filesystem::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        root = *folder / ("tree" + std::to_string(counter));
        data = *folder / ("data" + std::to_string(counter++));
        std::filesystem::create_directories(root / "kvr");
        server = std::make_unique<TestTlsServer>(*certs);
        server->server.set_mount_point("/", root.string());
        AddRoutes(server->server);
        server->Start();
        engine::Settings settings = FixedSettings(30);
        settings.dataPath = data;
        settings.caFile = certs->CaFile();
        MakeEngine(settings);
        MvResourceManager::downloadHost = "127.0.0.1:" + std::to_string(server->port);
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.reset();
    }
    // Handlers besides the tree's files, added before the server starts.
    virtual void AddRoutes(httplib::SSLServer&) {}

    // A file the server serves, by its path under "kvr/".
    void Serve(const std::string& path, const std::string& bytes) { Write(root / "kvr" / path, bytes); }
    // A file already in the data folder.
    void Local(const std::string& name, const std::string& bytes) { Write(data / name, bytes); }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Steps frames, each followed by a short wait on the transfers, until done() holds (3,000 at most).
    template <typename F>
    void StepUntil(F done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine->Step();
            engine->Web().Wait(0.002);
        }
        ASSERT_TRUE(done());
    }
    bool Logged(const std::string& text) const { return log->Contains(text); }
    // How many lines start with prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (auto& t : log->Texts()) n += t.rfind(prefix, 0) == 0;
        return n;
    }

    static inline std::filesystem::path* folder = nullptr;
    static inline TestCertificates* certs = nullptr;
    static inline int counter = 0;
    std::filesystem::path root, data;
    std::unique_ptr<TestTlsServer> server;

  private:
    static void Write(const std::filesystem::path& p, const std::string& bytes) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

}  // namespace rf::test
