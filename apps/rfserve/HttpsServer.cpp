#include "HttpsServer.h"

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "Certificates.h"

namespace rfserve {

namespace fs = std::filesystem;

// Returns an empty path for a refusal, which the GET handler answers with 403. Empty and "."
// segments are skipped, so "/a//./b" becomes a/b, while a ".." segment refuses the whole request
// even if it would stay inside the root.
fs::path HttpsServer::Resolve(const fs::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return {};
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) return {};
    fs::path relative;
    std::size_t start = 1;
    while (start <= requestPath.size()) {
        std::size_t end = requestPath.find('/', start);
        if (end == std::string::npos) end = requestPath.size();
        std::string part = requestPath.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") relative /= part;
        start = end + 1;
    }
    std::error_code error;
    fs::path realRoot = fs::canonical(root, error);
    if (error) return {};
    // Resolves links in the part that exists and accepts a missing tail, so an absent file still
    // gets a path and ends as 404, not 403.
    fs::path target = fs::weakly_canonical(realRoot / relative, error);
    if (error) return {};
    // A link inside the tree must not lead out of it.
    auto [rootEnd, targetIt] = std::mismatch(realRoot.begin(), realRoot.end(), target.begin(), target.end());
    // The comparison goes by path component, not by character: with root /srv/www, /srv/www/a
    // passes, but /srv/www2/a stops at "www" against "www2".
    if (rootEnd != realRoot.end()) return {};
    return target;
}

namespace {

// Removes the certificate folder when the server ends, however it ends.
struct TempFolder {
    // Stays empty until the folder exists, so an earlier return removes nothing.
    fs::path path;
    ~TempFolder() {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
};

// The size read here becomes the announced content length. The provider runs after this function
// has returned, so it shares ownership of the open stream.
void ServeFile(const fs::path& file, httplib::Response& res) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (error || !*in) {
        res.status = 404;
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // Caps the memory used per call: a 600 KiB file goes out as 256,
                                 // 256 and 88 KiB, with the library asking again from each new
                                 // offset.
                                 static constexpr std::size_t CHUNK = 256 * 1024;
                                 std::string buffer(std::min(length, CHUNK), '\0');
                                 // Seeks on each call because a range request may begin anywhere
                                 // in the file.
                                 in->seekg(static_cast<std::streamoff>(offset));
                                 in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                 auto got = static_cast<std::size_t>(in->gcount());
                                 // Happens when the file has become shorter than the announced
                                 // size; returning false ends the transfer.
                                 if (got == 0) return false;
                                 return sink.write(buffer.data(), got);
                             });
}

}  // namespace

int HttpsServer::Run(const Options& options) {
    std::error_code error;
    if (!fs::is_directory(options.root, error)) {
        std::cerr << "rfserve: root " << options.root << " is not a folder\n";
        return 2;
    }
    // Declared before the server, so it is destroyed after it, and the folder goes away on every
    // return below.
    TempFolder certs;
    std::string pattern = (fs::temp_directory_path() / "rfserve-XXXXXX").string();
    // Replaces the X's in pattern in place with a unique name and creates that folder, accessible
    // to its owner only.
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "rfserve: cannot make a folder for the certificates\n";
        return 1;
    }
    certs.path = pattern;
    try {
        Certificates::Make(certs.path);
    } catch (const std::exception& e) {
        std::cerr << "rfserve: " << e.what() << "\n";
        return 1;
    }

    // Signals are taken by a thread of their own, which stops the server.
    sigset_t signals;
    // Blocked before other threads are started, because a new thread inherits the mask. An
    // unblocked thread could take the signal by its default action, ending the process without
    // removing the certificate folder.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::SSLServer server((certs.path / "server.pem").c_str(), (certs.path / "server.key").c_str());
    if (!server.is_valid()) {
        std::cerr << "rfserve: cannot set up TLS\n";
        return 1;
    }
    // Small files one after another: without this each response waits on the peer's delayed ack.
    server.set_tcp_nodelay(true);
    // Lets a client fetch many files over one connection instead of repeating the TLS handshake.
    server.set_keep_alive_max_count(100000);
    const fs::path root = fs::absolute(options.root);
    std::mutex logMutex;
    server.set_logger([&logMutex](const httplib::Request& req, const httplib::Response& res) {
        // Requests are handled on several threads; the lock keeps their log lines from mixing.
        std::lock_guard<std::mutex> lock(logMutex);
        std::cout << req.remote_addr << " \"" << req.method << " " << req.target << "\" " << res.status << " "
                  << (res.content_length_ ? res.content_length_ : res.body.size()) << std::endl;
    });
    server.Get(".*", [&root](const httplib::Request& req, httplib::Response& res) {
        fs::path file = Resolve(root, req.path);
        if (file.empty()) {
            res.status = 403;
            res.set_content("refused\n", "text/plain");
            return;
        }
        std::error_code e;
        // Folders get 404 as well, so there are no directory listings.
        if (!fs::is_regular_file(file, e)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        ServeFile(file, res);
    });

    int port = options.port;
    // Binding is separate from listening so the port can be printed before listen_after_bind
    // blocks. Both ways of binding report failure as a port that is not positive.
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "rfserve: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    std::cout << port << " " << (certs.path / "ca.pem").string() << std::endl;

    int caught = 0;
    std::thread waiter([&] {
        int sig = 0;
        // Takes the blocked signal in ordinary thread context, where stop() may be called; a
        // signal handler could not do that.
        sigwait(&signals, &sig);
        caught = sig;
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });
    server.listen_after_bind();
    if (!caught) {
        // The server ended by itself: wake the waiter so it can be joined.
        ::kill(::getpid(), SIGTERM);
    }
    // The waiter uses server, signals and caught by reference, so it must finish before they go
    // out of scope.
    waiter.join();
    if (caught == SIGINT) return 130;
    if (caught == SIGTERM) return 143;
    return 1;
}

void HttpsServer::AddVerb(CLI::App& app, Action& action) {
    auto options = std::make_shared<HttpsServer::Options>();
    auto* https = app.add_subcommand("https",
                                     "Serve the folder ROOT over HTTPS on 127.0.0.1; prints \"PORT CAFILE\" "
                                     "first, then one access-log line per request. Exit status: 0 never "
                                     "(it runs until stopped), 1 internal failure, 2 usage error, 130 / 143 "
                                     "after SIGINT / SIGTERM");
    https->add_option("--root", options->root, "folder to serve")->required();
    https->add_option("--port", options->port, "port to listen on; 0 or none picks a free one")
        ->check(CLI::Range(0, 65535));
    // Only stores the run in action; the server starts when the caller invokes it.
    https->callback([&action, options] { action = [options] { return HttpsServer::Run(*options); }; });
}

}  // namespace rfserve
