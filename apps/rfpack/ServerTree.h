#pragma once
// rfpack server-tree CONTENT OUT: turns a content folder described by CONTENT/server.toml into a
// complete download-server tree under OUT/kvr/. The same content always gives the same bytes.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BundleManifest.h"
#include "FormatsVerbs.h"

namespace rfpack {

class ServerTree {
  public:
    // Builds the tree, compressing on `jobs` threads (0: one per core); throws ManifestError ("FILE: KEY:
    // what is wrong") for a bad manifest or content, std::exception otherwise.
    static void Build(const std::filesystem::path& content, const std::filesystem::path& out,
                      unsigned jobs = 0);
};

void AddServerTreeVerb(CLI::App& app, Action& action);

}  // namespace rfpack
