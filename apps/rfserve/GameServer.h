#pragma once
// `rfserve game`: a game server speaking the client's frame protocol on loopback, for the demo and the
// tests. The first line it prints is the port it listens on. It echoes every frame, except for a few
// control bodies that make it misbehave on purpose:
//   "!burst N"  N frames ("burst 1" .. "burst N") in one write
//   "!split K"  the next reply split after its K-th byte across two writes, 150 ms apart
//   "!empty"    a frame with an empty body
//   "!badlen"   a frame whose total length (5) is below the header size
//   "!close"    closes the connection once what is queued has gone out
//   "!stats"    "stats COUNT ADLER": how many echoed frames this connection has received and the
//               Adler-32 of their bodies, one after another (what the soak compares)
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "Verb.h"

namespace rfserve {

class GameServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;
        int xorKey = 0x6B;  // the client's default scrambling key
    };

    static void AddVerb(CLI::App& app, Action& action);
    // Listens, prints the port, serves until SIGINT or SIGTERM; returns the exit status.
    static int Run(const Options& options);
};

}  // namespace rfserve
