#pragma once
// The verbs of rfpack for asset bundles: bundle build, bundle list.
#include <CLI/CLI.hpp>

#include "FormatsVerbs.h"

namespace rfpack {

void AddBundleVerbs(CLI::App& app, Action& action);

}  // namespace rfpack
