#pragma once
// An HTTPS server on loopback for tests: a throwaway CA and a certificate for 127.0.0.1 and localhost
// made with the openssl tool, and a cpp-httplib server on a free port in a thread of its own.
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace rf::test {

class TestCertificates {
  public:
    // Makes the CA and the server certificate in folder (CN names the CA, so two sets differ).
    explicit TestCertificates(const std::filesystem::path& folder, const std::string& caName = "Test CA")
        : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string f = folder.string();
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + caName + "' -keyout '" + f +
            "/ca.key' -out '" + f + "/ca.pem'");
        Run("openssl req -newkey rsa:2048 -nodes -subj '/CN=localhost' -keyout '" + f +
            "/server.key' -out '" + f + "/server.csr'");
        std::ofstream(folder / "san.ext") << "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n";
        Run("openssl x509 -req -in '" + f + "/server.csr' -CA '" + f + "/ca.pem' -CAkey '" + f +
            "/ca.key' -CAcreateserial -days 2 -extfile '" + f + "/san.ext' -out '" + f + "/server.pem'");
    }
    std::filesystem::path CaFile() const { return folder_ / "ca.pem"; }
    std::filesystem::path CertFile() const { return folder_ / "server.pem"; }
    std::filesystem::path KeyFile() const { return folder_ / "server.key"; }

  private:
    static void Run(const std::string& command) {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("test certificate step failed: " + command);
    }
    std::filesystem::path folder_;
};

class TestTlsServer {
  public:
    explicit TestTlsServer(const TestCertificates& certs)
        : server(certs.CertFile().c_str(), certs.KeyFile().c_str()) {}
    ~TestTlsServer() { Stop(); }

    // Binds a free loopback port and serves until Stop().
    void Start() {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("cannot bind the test server");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (thread.joinable()) {
            server.stop();
            thread.join();
        }
    }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::SSLServer server;
    int port = 0;
    std::thread thread;
};

}  // namespace rf::test
