/*
 * Runs a Python script as a child process and talks to it over two pipes, one line per command and
 * one line per answer. The constructor forks, ties the pipes to the child's standard input and
 * output, and blocks until the child prints its port number. After that each command is a write
 * followed by a blocking read, so the two sides stay in step. The destructor ends the child and
 * collects its exit status.
 */
#pragma once
// The independent peer (peer.py beside this file) as a child process driven line by line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace rf::test {

class PeerProcess {
  public:
    explicit PeerProcess(int key, bool ipv6 = false) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const std::string k = std::to_string(key);
            ::execlp("python3", "python3", RF_SOURCE_DIR "/tests/client/net/peer.py", k.c_str(),
                     ipv6 ? "6" : "4", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
        // The first line must be a number. If python3 cannot be started, the child exits with 127,
        // the pipe closes and ReadLine throws instead of waiting.
        port = std::stoi(ReadLine());
    }
    ~PeerProcess() {
        if (in_) {
            std::fputs("quit\n", in_);
            std::fflush(in_);
            std::fclose(in_);
        }
        if (out_) std::fclose(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Sends one command and gives what followed "ok" in its answer.
    std::string Do(const std::string& command) {
        std::fputs((command + "\n").c_str(), in_);
        // A stream on a pipe is block buffered; without the flush the command would stay here
        // while ReadLine waits for its answer.
        std::fflush(in_);
        std::string reply = ReadLine();
        if (reply.rfind("ok", 0) != 0) {
            ADD_FAILURE() << "peer: " << command << " -> " << reply;
            return {};
        }
        // Skips "ok" and the space: "ok 12" gives "12", while a bare "ok" gives an empty string.
        return reply.size() > 3 ? reply.substr(3) : std::string();
    }

    static std::string Hex(const std::string& bytes) {
        // Empty input still yields one visible character, so the result is never an empty word.
        if (bytes.empty()) return "-";
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            // The high half comes first, so byte 0xAF becomes "af"; unsigned char keeps the index
            // within 0 to 15.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }

    int port = 0;

  private:
    std::string ReadLine() {
        char buf[65536];
        if (!std::fgets(buf, sizeof buf, out_)) throw std::runtime_error("the peer ended");
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }

    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace rf::test
