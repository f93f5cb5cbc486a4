// rfserve: the small local servers the demo and the tests run the client against.
//   rfserve game [--port N] [--host ADDR] [--xor-key N]   a game server speaking the frame protocol
//   rfserve https --root DIR [--port N]                     a folder over HTTPS with a throwaway CA
// Exit statuses: 0 a normal end, 1 an internal failure, 2 a usage error, 130 / 143 after SIGINT / SIGTERM.
#include <CLI/CLI.hpp>
#include <iostream>

#include "GameServer.h"
#include "HttpsServer.h"
#include "Verb.h"

namespace {

using AddVerb = void (*)(CLI::App&, rfserve::Action&);
// Every verb of the program, in the order --help lists them.
constexpr AddVerb VERBS[] = {rfserve::GameServer::AddVerb, rfserve::HttpsServer::AddVerb};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"rfserve: local servers for the Runeframe client's demo and tests"};
    app.footer(
        "Exit statuses: 0 normal end, 1 internal failure, 2 usage error, 130/143 after SIGINT/SIGTERM.");
    app.require_subcommand(1);
    app.fallthrough(false);
    rfserve::Action action;
    for (AddVerb add : VERBS) add(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --help-all end the parse with status 0, and CLI11 prints them.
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
