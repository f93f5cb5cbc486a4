// The status line on a pseudo-terminal: drawn in place, erased before each log line and drawn again
// after it, redrawn at most ten times a second, cut to the terminal's width; off when the output is
// not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "engine/Log.h"
#include "engine/ProgressLine.h"

namespace rf::engine {
namespace {

constexpr const char* ERASE = "\r\x1b[K";

class ProgressLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // Raw, so the bytes read are exactly the bytes written ("\n" stays "\n").
        termios mode{};
        ::tcgetattr(slave, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave, TCSANOW, &mode);
        SetColumns(80);
    }
    void TearDown() override {
        ::close(slave);
        ::close(master);
    }
    void SetColumns(int columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(slave, TIOCSWINSZ, &size);
    }
    // Everything the terminal received since the last call.
    std::string Screen() {
        std::string out;
        char buffer[4096];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    int master = -1;
    int slave = -1;
    double now = 100;
};

TEST_F(ProgressLineTest, DrawsInPlaceAndStepsAsideForLogLines) {
    ProgressLine line(slave, [this] { return now; });
    ASSERT_TRUE(line.Active());
    line.Set("images 1.0 KiB / 4.0 KiB");
    EXPECT_EQ(Screen(), std::string(ERASE) + "images 1.0 KiB / 4.0 KiB");
    line.Set("images 1.0 KiB / 4.0 KiB");  // unchanged: nothing to draw
    EXPECT_EQ(Screen(), "");

    line.WriteAbove("[3 I] Start Download : x\n");
    EXPECT_EQ(Screen(), std::string(ERASE) + "[3 I] Start Download : x\nimages 1.0 KiB / 4.0 KiB");

    line.Set("");  // hidden: erased, and log lines then pass through alone
    EXPECT_EQ(Screen(), ERASE);
    line.WriteAbove("[4 I] done\n");
    EXPECT_EQ(Screen(), "[4 I] done\n");

    now += 1;
    line.Set("again");
    EXPECT_EQ(Screen(), std::string(ERASE) + "again");
    line.Clear();
    EXPECT_EQ(Screen(), ERASE);
    EXPECT_EQ(line.Shown(), "");
}

TEST_F(ProgressLineTest, RedrawsAtMostTenTimesASecondButLogLinesShowTheLatestText) {
    ProgressLine line(slave, [this] { return now; });
    line.Set("1%");
    EXPECT_EQ(Screen(), std::string(ERASE) + "1%");
    now += 0.05;
    line.Set("2%");
    line.Set("3%");
    EXPECT_EQ(Screen(), "");  // too soon
    EXPECT_EQ(line.Shown(), "1%");
    now += 0.06;
    line.Set("3%");  // the held-back text, asked for again once the time has passed
    EXPECT_EQ(Screen(), std::string(ERASE) + "3%");
    now += 0.01;
    line.Set("4%");
    EXPECT_EQ(Screen(), "");
    line.WriteAbove("[9 W] slow\n");
    EXPECT_EQ(Screen(), std::string(ERASE) + "[9 W] slow\n4%");
}

TEST_F(ProgressLineTest, AnEndingLineLeavesTheTerminalClean) {
    {
        ProgressLine line(slave, [this] { return now; });
        line.Set("busy");
        Screen();
    }
    EXPECT_EQ(Screen(), ERASE);
}

TEST_F(ProgressLineTest, IsCutToTheTerminalsWidth) {
    SetColumns(12);
    ProgressLine line(slave, [this] { return now; });
    line.Set("載入遊戲 (42%)......");  // 8 cells of text before the space
    // One cell is kept free: 10 cells of text and the cut mark.
    EXPECT_EQ(Screen(), std::string(ERASE) + "載入遊戲 (~");
}

TEST(ProgressLineFit, CountsCellsAndCutsWholeCharacters) {
    struct Case {
        const char* text;
        int columns;
        const char* fitted;
    };
    const Case cases[] = {
        {"abc", 10, "abc"},          {"abcdef", 4, "abc~"},    {"abcd", 4, "abcd"},
        {"載入遊戲", 8, "載入遊戲"}, {"載入遊戲", 5, "載入~"}, {"載入遊戲", 4, "載~"},
        {"a\tb\nc\r", 10, "a b c "}, {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressLine::Fit(c.text, c.columns), c.fitted) << c.text;
    EXPECT_EQ(ProgressLine::Width("載入遊戲 (42%)"), 14);
    EXPECT_EQ(ProgressLine::Width("\xff\xfe"), 2);   // malformed bytes take a cell each
    EXPECT_EQ(ProgressLine::Width("e\xcc\x81"), 1);  // a combining accent sits on its letter
}

TEST(ProgressLineOff, WritesLogLinesUnchangedAndNothingElseWhenNotATerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        ProgressLine line(fds[1]);
        EXPECT_FALSE(line.Active());
        line.Set("images 1.0 KiB / 4.0 KiB");
        line.WriteAbove("[1 I] hello\n");
        line.Set("other");
    }
    ::close(fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(got, "[1 I] hello\n");
}

TEST_F(ProgressLineTest, TheTerminalSinkWritesThroughItsStatusLine) {
    TerminalLogSink sink(slave);
    ASSERT_TRUE(sink.StatusLine()->Active());
    sink.StatusLine()->Set("bundles 0 B / 2.0 MiB");
    Screen();
    sink.Write(LogEntry{7, ELogLevel::Info, "Add Download : ui_main"});
    sink.Write(LogEntry{8, ELogLevel::Error, "bad"});
    EXPECT_EQ(Screen(), std::string(ERASE) + "[7 I] Add Download : ui_main\nbundles 0 B / 2.0 MiB" + ERASE +
                            "\x1b[31m[8 E] bad\x1b[0m\nbundles 0 B / 2.0 MiB");
}

}  // namespace
}  // namespace rf::engine
