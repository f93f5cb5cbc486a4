// The connection soak: the client (real clock, --fps 60) against `rfserve game`, 2,000 frames a
// second each way (the server echoes every frame), bodies of 16 to 100 random bytes, for 60 s; then
// both sides drain for up to 5 s and the counts and checksums are compared. RF_SOAK_SECONDS and
// RF_SOAK_RATE change the length and the rate. The figure is the frames lost or damaged.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY = 0x3D;

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

int main(int, char** argv) {
    const fs::path bin = fs::absolute(fs::path(argv[0])).parent_path();
    const fs::path root = fs::path(RF_DEFAULT_APP_DIR).parent_path();
    const std::string seconds = Env("RF_SOAK_SECONDS", "60");
    const std::string rate = Env("RF_SOAK_RATE", "2000");
    rf::bench::ScratchDir dir("net_soak");
    const fs::path data = dir.Sub("data");
    fs::copy(root / "bench" / "soak" / "Lua", data / "Lua", fs::copy_options::recursive);

    // The server, on a free port it prints first.
    int out[2];
    if (::pipe(out) != 0) return 1;
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const std::string key = std::to_string(KEY);
        ::execl((bin / "rfserve").c_str(), "rfserve", "game", "--port", "0", "--xor-key", key.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* serverOut = ::fdopen(out[0], "r");
    char line[64] = {0};
    if (!std::fgets(line, sizeof line, serverOut)) {
        std::fprintf(stderr, "net soak: rfserve did not start\n");
        return 1;
    }
    const int port = std::atoi(line);
    std::ofstream(data / "GameServer.txt") << "127.0.0.1 " << port << " " << rate << " " << seconds << "\n";

    const fs::path log = data / "soak.log";
    const std::string limit = std::to_string(std::atof(seconds.c_str()) + 20);
    std::ostringstream cmd;
    cmd << (bin / "runeframe") << " --app " << (root / "app") << " --data " << data
        << " --skip-update --clock real --fps 60 --seconds " << limit << " --xor-key " << KEY << " --log "
        << log << " >/dev/null 2>&1";
    auto timed = rf::bench::Measure([&] { (void)std::system(cmd.str().c_str()); });
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::fclose(serverOut);

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    const std::regex result(
        "Soak result: lost=(-?\\d+) sent=(\\d+) received=(\\d+) server=(-?\\d+) bytes=(\\d+) "
        "echo_checksum=(\\w+) server_checksum=(\\w+)");
    if (!std::regex_search(text, m, result)) {
        std::fprintf(stderr, "net soak: no result in the client's log (%s)\n", log.c_str());
        std::fprintf(stderr, "%s\n", text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
        std::printf("net.soak_lost: %s (goal == 0) [no result] (the soak did not finish)\n", "1");
        return 1;
    }
    const double lost = std::atof(m[1].str().c_str());
    const rf::bench::Spread spread{lost, lost, lost};
    const std::string note = "(" + seconds + " s at " + rate + " frames/s each way: " + m[2].str() +
                             " frames and " + m[5].str() + " body bytes sent, " + m[3].str() +
                             " echoed, server counted " + m[4].str() + "; checksums " + m[6].str() + "/" +
                             m[7].str() + "; run " + rf::bench::Format("%.1f", timed.wall) + " s)";
    rf::bench::PrintFigure("net.soak_lost", spread, "==", 0, note);
    return lost == 0 ? 0 : 1;
}
