// rfserve: small local servers for the demo and the tests. Each verb is one server.
#include <CLI/CLI.hpp>
#include <iostream>

#include "HttpsServer.h"

int main(int argc, char** argv) {
    CLI::App app{"rfserve: local servers for the Runeframe demo and tests"};
    app.require_subcommand(1);
    app.fallthrough(false);
    rfserve::Action action;
    rfserve::AddHttpsVerb(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "rfserve: " << e.what() << " (see rfserve --help)\n";
        return 2;
    }
    if (!action) {
        std::cerr << "rfserve: nothing to do (see rfserve --help)\n";
        return 2;
    }
    return action();
}
