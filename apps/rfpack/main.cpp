// rfpack: the authoring tools that make what the download server serves.
#include <CLI/CLI.hpp>
#include <iostream>

#include "BundleVerbs.h"
#include "FormatsVerbs.h"
#include "ServerTree.h"

namespace {

using AddVerbs = void (*)(CLI::App&, rfpack::Action&);
// Every verb group of the program, in the order --help lists them.
constexpr AddVerbs VERBS[] = {rfpack::AddFormatsVerbs, rfpack::AddBundleVerbs, rfpack::AddServerTreeVerb};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"rfpack: makes and reads the files the Runeframe download server serves"};
    app.require_subcommand(1);
    app.fallthrough(false);
    rfpack::Action action;
    for (AddVerbs add : VERBS) add(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --help-all end the parse with status 0, and CLI11 prints them.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "rfpack: " << e.what() << " (see rfpack --help)\n";
        return 2;
    }
    if (!action) {
        std::cerr << "rfpack: nothing to do (see rfpack --help)\n";
        return 2;
    }
    return action();
}
