#pragma once
// What the benchmarks against rfserve https on loopback share: the server as a child process, the
// libcurl write callback their anchors collect a body with, and the settings of the client engine they
// measure (fixed clock, unpaced frames, errors only in the log, trusting the server's CA).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Settings.h"

extern char** environ;

namespace rf::bench {

// rfserve https serving root, as a child with its output in log; its first line tells the port and the
// CA file. A port of 0 means it did not start. Stopped with SIGTERM when the object goes.
class RfserveHttps {
  public:
    RfserveHttps(const std::filesystem::path& bin, const std::filesystem::path& root,
                 const std::filesystem::path& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string exe = (bin / "rfserve").string(), rootText = root.string();
        std::vector<char*> args = {exe.data(), const_cast<char*>("https"), const_cast<char*>("--root"),
                                   rootText.data(), nullptr};
        ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 200 && port == 0; ++i) {
            std::ifstream in(log);
            std::string line;
            if (std::getline(in, line) && in) {
                std::size_t space = line.find(' ');
                port = std::atoi(line.substr(0, space).c_str());
                caFile = line.substr(space + 1);
            } else {
                ::usleep(20000);
            }
        }
    }
    ~RfserveHttps() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    RfserveHttps(const RfserveHttps&) = delete;
    RfserveHttps& operator=(const RfserveHttps&) = delete;

    pid_t pid = -1;
    int port = 0;
    std::string caFile;
};

// CURLOPT_WRITEFUNCTION appending to the std::string given as CURLOPT_WRITEDATA.
inline std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The measured client's engine settings: data in dataPath, the server's CA trusted.
inline engine::Settings ClientSettings(const std::filesystem::path& dataPath, const std::string& caFile) {
    engine::Settings settings;
    settings.clock = engine::EClockMode::Fixed;
    settings.dataPath = dataPath;
    settings.caFile = caFile;
    settings.logLevel = engine::ELogLevel::Error;
    return settings;
}

}  // namespace rf::bench
