#pragma once
// rfpack server-tree CONTENT OUT: turns a content folder described by CONTENT/server.toml into a
// complete download-server tree under OUT/kvr/. The same content always gives the same bytes.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "FormatsVerbs.h"

namespace rfpack {

// A manifest or content error: "FILE: KEY: what is wrong".
struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ServerTree {
  public:
    // Builds the tree; throws ManifestError for a bad manifest or content, std::exception otherwise.
    static void Build(const std::filesystem::path& content, const std::filesystem::path& out);
};

void AddServerTreeVerb(CLI::App& app, Action& action);

}  // namespace rfpack
