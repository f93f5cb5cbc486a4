/*
 * Accepts connections on one asio event loop and gives each its own Session. Received bytes go
 * through the frame reassembler, complete bodies go to Handle, and its replies wait in out_ until
 * WriteNext sends them one chunk at a time. Pending handlers hold a shared pointer to their
 * session, which keeps it alive until the last of them is gone. All handlers run on the thread
 * inside io.run(), so session state needs no locks.
 */
#include "GameServer.h"

#include <asio.hpp>
#include <charconv>
#include <chrono>
#include <csignal>
#include <deque>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "core/wire/FrameCodec.h"
#include "core/wire/FrameReassembler.h"
#include "core/wire/WireError.h"

namespace rfserve {
namespace {

using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;
using rf::core::FrameCodec;

// Beyond this a burst is a typo, not a test.
constexpr long MAX_BURST = 1000000;
constexpr auto SPLIT_PAUSE = std::chrono::milliseconds(150);

// Must be owned by a shared_ptr before Start is called, since Read uses shared_from_this.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, std::uint8_t key)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), key_(key), frames_(key, 0) {}

    void Start() { Read(); }

  private:
    struct Chunk {
        Bytes bytes;
        bool pauseBefore = false;
    };

    // Keeps one read outstanding at a time. A read may bring part of a frame or several frames, so
    // the handler takes out every complete one before it reads again.
    void Read() {
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(in_), [this, self](std::error_code ec, std::size_t n) {
            if (ec) return Close();
            frames_.Feed(std::span(in_.data(), n));
            try {
                std::span<const std::uint8_t> body;
                // Handle can close the session, and closing_ then drops the frames left over from
                // the same read.
                while (!closing_ && frames_.Next(body))
                    Handle(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            } catch (const rf::core::WireError& e) {
                std::cerr << "rfserve game: " << e.what() << "; closing the connection\n";
                return Close();
            }
            if (!closing_) Read();
        });
    }

    // Accepts the body only if everything after verb is one number: "!burst 12" gives 12, while
    // "!burst 12x" is refused and ends up echoed like ordinary text. A minus sign parses, so
    // callers check the range themselves.
    static bool Argument(std::string_view body, std::string_view verb, long& value) {
        if (body.substr(0, verb.size()) != verb) return false;
        std::string_view rest = body.substr(verb.size());
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        return ec == std::errc() && end == rest.data() + rest.size();
    }

    void Handle(std::string_view body) {
        long n = 0;
        if (Argument(body, "!burst ", n) && n >= 0 && n <= MAX_BURST) {
            Bytes all;
            for (long i = 1; i <= n; ++i) Append(all, "burst " + std::to_string(i));
            Queue(std::move(all));
        } else if (Argument(body, "!split ", n) && n >= 0) {
            // Only remembered here; the next call to Queue applies it, whichever reply that is.
            splitAfter_ = n;
        } else if (body == "!empty") {
            Reply("");
        } else if (body == "!badlen") {
            // Total length 5, then two more bytes so the client has more than a header to look at.
            Bytes bad = {0xC0, 0x91, 5, 0, 0, 0, 'x', 'x'};
            FrameCodec::Scramble(bad, key_);
            Queue(std::move(bad));
        } else if (body == "!close") {
            // With chunks still queued, WriteNext closes once they are out. With none, no write
            // completion would come to do it, so the session closes at once.
            closeAfterWrites_ = true;
            if (out_.empty()) Close();
        } else if (body == "!stats") {
            Reply("stats " + std::to_string(count_) + " " + std::to_string((adlerB_ << 16) | adlerA_));
        } else {
            // Adler-32 kept running across bodies, with both sums modulo 65521. If the first body
            // is "a" (97), adlerA_ goes from 1 to 98 and adlerB_ from 0 to 98, so "!stats" reports
            // 98 * 65536 + 98 = 6422626. An empty body raises the count but leaves the sums alone.
            ++count_;
            for (unsigned char c : body) {
                adlerA_ = (adlerA_ + c) % 65521;
                adlerB_ = (adlerB_ + adlerA_) % 65521;
            }
            Reply(body);
        }
    }

    void Append(Bytes& out, std::string_view body) {
        FrameCodec::AppendFrame(
            out, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), key_);
    }

    void Reply(std::string_view body) {
        Bytes frame;
        Append(frame, body);
        Queue(std::move(frame));
    }

    void Queue(Bytes bytes) {
        if (splitAfter_ >= 0) {
            // K counts bytes on the wire, header included: after "!split 3" a 10-byte frame leaves
            // as 3 and 7 bytes. A K past the end is cut to the frame's size, which leaves the
            // second chunk empty.
            const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(splitAfter_), bytes.size());
            splitAfter_ = -1;
            out_.push_back({Bytes(bytes.begin(), bytes.begin() + k), false});
            out_.push_back({Bytes(bytes.begin() + k, bytes.end()), true});
        } else {
            out_.push_back({std::move(bytes), false});
        }
        // If a write or pause is under way, its handler reaches the new chunk in turn; starting a
        // second write here could interleave their bytes.
        if (!writing_) WriteNext();
    }

    void WriteNext() {
        if (out_.empty()) {
            writing_ = false;
            if (closeAfterWrites_) Close();
            return;
        }
        writing_ = true;
        auto self = shared_from_this();
        if (out_.front().pauseBefore) {
            // Cleared so that the call after the pause sends this chunk instead of waiting again.
            // writing_ stays true meanwhile, which keeps Queue from starting a write.
            out_.front().pauseBefore = false;
            timer_.expires_after(SPLIT_PAUSE);
            timer_.async_wait([this, self](std::error_code ec) {
                if (ec) return;
                WriteNext();
            });
            return;
        }
        // The buffer only refers to the chunk's bytes, so the chunk stays at the front until the
        // write completes. Appending to a deque does not move its existing elements.
        asio::async_write(socket_, asio::buffer(out_.front().bytes),
                          [this, self](std::error_code ec, std::size_t) {
                              if (ec) return Close();
                              out_.pop_front();
                              WriteNext();
                          });
    }

    // Runs its body once. Closing the socket makes a pending read or write finish with an error;
    // those handlers call Close again, return at the test, and release the session.
    void Close() {
        if (closing_) return;
        closing_ = true;
        std::error_code ignored;
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    // Declared before timer_, which is constructed from this socket's executor.
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::uint8_t key_;
    rf::core::FrameReassembler frames_;
    std::array<std::uint8_t, 65536> in_{};
    std::deque<Chunk> out_;
    bool writing_ = false;
    bool closeAfterWrites_ = false;
    bool closing_ = false;
    // -1 means no split is pending; 0 is a real request, with an empty first part.
    long splitAfter_ = -1;
    std::uint64_t count_ = 0;
    std::uint32_t adlerA_ = 1, adlerB_ = 0;
};

// Starts the next accept from its own handler, also after a failed one. The acceptor is held by
// reference and must outlive the running loop.
void Accept(tcp::acceptor& acceptor, std::uint8_t key) {
    acceptor.async_accept([&acceptor, key](std::error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (!ec) {
            // Turns off Nagle's algorithm so small writes are not held back and merged.
            socket.set_option(tcp::no_delay(true));
            std::make_shared<Session>(std::move(socket), key)->Start();
        }
        Accept(acceptor, key);
    });
}

}  // namespace

// The options are shared with the callbacks because parsing fills them after this function has
// returned.
void GameServer::AddVerb(CLI::App& app, Action& action) {
    auto options = std::make_shared<Options>();
    CLI::App* game =
        app.add_subcommand("game", "a game server speaking the frame protocol (first line: PORT)");
    game->add_option("--port", options->port, "port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535));
    game->add_option("--host", options->host, "address to listen on (127.0.0.1, ::1, ...)");
    game->add_option("--xor-key", options->xorKey, "the one-byte stream scrambling key, 0 to 255")
        ->check(CLI::Range(0, 255));
    game->callback([options, &action] { action = [options] { return Run(*options); }; });
}

int GameServer::Run(const Options& options) {
    std::error_code bad;
    const asio::ip::address address = asio::ip::make_address(options.host, bad);
    if (bad) {
        std::cerr << "rfserve game: --host " << options.host << " is not an IP address\n";
        return 2;
    }
    try {
        asio::io_context io;
        tcp::endpoint at(address, static_cast<unsigned short>(options.port));
        tcp::acceptor acceptor(io, at);
        // Asks the socket for its port, since --port 0 lets the system choose. std::endl flushes,
        // so a process reading the pipe sees the line at once.
        std::cout << acceptor.local_endpoint().port() << std::endl;
        int status = 0;
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](std::error_code ec, int signal) {
            if (ec) return;
            // 128 plus the signal number: 2 gives 130 and 15 gives 143.
            status = signal == SIGINT ? 130 : 143;
            io.stop();
        });
        Accept(acceptor, static_cast<std::uint8_t>(options.xorKey));
        io.run();
        return status;
    } catch (const std::exception& e) {
        std::cerr << "rfserve game: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace rfserve
