#pragma once
// The verbs of rfpack for the archive formats: lz4 pack/unpack, zpack create/list/extract, md5.
#include <CLI/CLI.hpp>
#include <functional>

namespace rfpack {

// What a parsed verb does; returns the exit code.
using Action = std::function<int()>;

void AddFormatsVerbs(CLI::App& app, Action& action);

}  // namespace rfpack
