// rfpack: the authoring tools that make what the download server serves.
#include <CLI/CLI.hpp>
#include <iostream>

#include "BundleVerbs.h"
#include "FormatsVerbs.h"
#include "ServerTree.h"

int main(int argc, char** argv) {
    CLI::App app{"rfpack: makes and reads the files the Runeframe download server serves"};
    app.require_subcommand(1);
    app.fallthrough(false);
    rfpack::Action action;
    rfpack::AddFormatsVerbs(app, action);
    rfpack::AddBundleVerbs(app, action);
    rfpack::AddServerTreeVerb(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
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
