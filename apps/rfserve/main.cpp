// rfserve: the small local servers the demo and the tests run the client against.
//   rfserve game [--port N] [--host ADDR] [--xor-key N]   a game server speaking the frame protocol
//   rfserve https --root DIR [--port N]                     a folder over HTTPS with a throwaway CA
// Exit statuses: 0 a normal end, 1 an internal failure, 2 a usage error, 130 / 143 after SIGINT / SIGTERM.
#include <CLI/CLI.hpp>
#include <iostream>

#include "GameServer.h"
#include "HttpsServer.h"
#include "Verb.h"

int main(int argc, char** argv) {
    CLI::App app{"rfserve: local servers for the Runeframe client's demo and tests"};
    app.footer(
        "Exit statuses: 0 normal end, 1 internal failure, 2 usage error, 130/143 after SIGINT/SIGTERM.");
    app.require_subcommand(1);
    app.fallthrough(false);
    rfserve::Action action;
    rfserve::GameServer::AddVerb(app, action);
    rfserve::HttpsServer::AddVerb(app, action);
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
