#pragma once
// rfserve https: serves a folder over HTTPS on loopback with a throwaway CA and a certificate for
// 127.0.0.1, ::1 and localhost made at start. The first line of output is "PORT CAFILE"; then one
// access-log line per request.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <string>

#include "Verb.h"

namespace rfserve {

class HttpsServer {
  public:
    struct Options {
        std::filesystem::path root;
        int port = 0;  // 0: a free port
    };
    static void AddVerb(CLI::App& app, Action& action);
    // Runs until SIGINT or SIGTERM; returns the exit code.
    static int Run(const Options& options);
    // The file under root that a request path names, or "" when the path is refused (a ".." part, a
    // backslash, a NUL, or a target whose real path leaves root).
    static std::filesystem::path Resolve(const std::filesystem::path& root, const std::string& requestPath);
};

}  // namespace rfserve
