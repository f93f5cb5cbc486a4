/*
 * Feeds argument lists and TOML files to the settings parser and checks the resulting settings, or
 * the exit code and message when parsing fails. Each test works in its own temporary folder, and
 * the environment variables that decide the default data path are saved before it and restored
 * after it. Values are layered: defaults first, then the file, then the command line. The last
 * test attaches the shared options to another program's command line, where the caller runs the
 * parse itself and then asks for the settings.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/SettingsParser.h"

namespace rf::engine::testing {
namespace {

namespace fs = std::filesystem;

class SettingsParserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("rf_settings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // getenv's pointer may become invalid once setenv changes the variable, so the value is
        // copied into a string. An absent variable leaves the optional empty.
        if (const char* x = std::getenv("XDG_DATA_HOME")) savedXdg = x;
        if (const char* h = std::getenv("HOME")) savedHome = h;
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", savedXdg);
        Restore("HOME", savedHome);
        fs::remove_all(dir);
    }
    // An absent variable is removed again rather than set to an empty string, so absent and empty
    // stay distinct for later tests.
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Writing to a name that already exists replaces the old text, which the loop over bad files
    // relies on. The stream is a temporary, so the file is flushed and closed before the path is
    // returned.
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
    // The program name goes in first because argument parsing skips argv[0]. It must be inserted
    // before the pointers are collected: inserting moves the strings, and pointers taken earlier
    // would dangle. args is a by-value copy that lives until Parse returns.
    SettingsParser::Outcome Parse(std::vector<std::string> args) {
        args.insert(args.begin(), "runeframe");
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        return SettingsParser::Parse(static_cast<int>(argv.size()), argv.data(), "/opt/app");
    }

    fs::path dir;
    std::optional<std::string> savedXdg, savedHome;
};

TEST_F(SettingsParserTest, DefaultsComeFromTheEnvironment) {
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    ::setenv("HOME", "/home/player", 1);
    // Without --skip-update the missing download host would be an error and there would be no
    // settings to look at.
    auto out = Parse({"--skip-update"});
    ASSERT_TRUE(out.settings) << out.message;
    EXPECT_EQ(out.settings->dataPath, fs::path("/xdg/runeframe"));
    EXPECT_DOUBLE_EQ(out.settings->connectTimeout, 10);
    EXPECT_DOUBLE_EQ(out.settings->stallTimeout, 30);
    EXPECT_EQ(out.settings->urlOpener, "");
    EXPECT_EQ(out.settings->appPath, fs::path("/opt/app"));
    EXPECT_EQ(out.settings->clock, EClockMode::Real);
    EXPECT_EQ(out.settings->downloadHost, "");
    EXPECT_EQ(out.settings->xorKey, 0u);
    EXPECT_EQ(out.settings->maxFrame, 0u);
    EXPECT_EQ(out.settings->logLevel, ELogLevel::Info);

    ::unsetenv("XDG_DATA_HOME");
    // With no XDG_DATA_HOME the path is built from HOME plus .local/share.
    EXPECT_EQ(Settings::DefaultDataPath(), fs::path("/home/player/.local/share/runeframe"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME counts as not set, so the result is the same as above.
    EXPECT_EQ(Settings::DefaultDataPath(), fs::path("/home/player/.local/share/runeframe"));
}

TEST_F(SettingsParserTest, CommandLineOverridesFileOverridesDefaults) {
    // The file has to exist, since a CA path that leads nowhere is rejected. Its content is not a
    // complete certificate, and parsing the settings accepts it all the same.
    fs::path ca = Write("extra.pem", "-----BEGIN CERTIFICATE-----\n");
    fs::path config = Write("run.toml", R"(
[paths]
data = "store"
app = "/srv/app"
[server]
download_host = "files.example.test:8443"
ca_file = "extra.pem"
weblogin_url = "https://login.example.test/"
connect_timeout = 2.5
stall_timeout = 4
[net]
xor_key = 90
max_frame = 65536
[run]
clock = "fixed"
fps = 20
seconds = 2.5
offline = true
url_opener = "xdg-open"
[log]
file = "client.log"
level = "warning"
)");
    // No --skip-update is needed here, because the file supplies the download host.
    auto fromFile = Parse({"--config", config.string()});
    ASSERT_TRUE(fromFile.settings) << fromFile.message;
    const Settings& f = *fromFile.settings;
    EXPECT_EQ(f.dataPath, dir / "store");  // relative to the file
    EXPECT_EQ(f.appPath, fs::path("/srv/app"));
    EXPECT_EQ(f.downloadHost, "files.example.test:8443");
    EXPECT_EQ(f.caFile, ca);
    EXPECT_EQ(f.webloginUrl, "https://login.example.test/");
    EXPECT_EQ(f.xorKey, 90u);
    EXPECT_EQ(f.maxFrame, 65536u);
    EXPECT_EQ(f.clock, EClockMode::Fixed);
    EXPECT_EQ(f.fps, 20);
    EXPECT_DOUBLE_EQ(f.seconds, 2.5);
    EXPECT_TRUE(f.offline);
    EXPECT_DOUBLE_EQ(f.connectTimeout, 2.5);
    EXPECT_DOUBLE_EQ(f.stallTimeout, 4);
    EXPECT_EQ(f.urlOpener, "xdg-open");
    EXPECT_EQ(f.logFile, dir / "client.log");
    EXPECT_EQ(f.logLevel, ELogLevel::Warning);
    EXPECT_FALSE(f.skipUpdate);

    // The same file again, now with options that contradict it. The file sets seconds = 2.5 while
    // the command line sets --frames 9; inside one source that pair is an error, but across
    // sources the command line's limit wins.
    auto both = Parse({"--config", config.string(), "--data", "/d", "--clock", "real", "--fps", "60",
                       "--frames", "9", "--log-level", "error", "--download-host", "[::1]:9000",
                       "--skip-update", "--dump-scene", "/tmp/scene.json"});
    ASSERT_TRUE(both.settings) << both.message;
    const Settings& b = *both.settings;
    EXPECT_EQ(b.dataPath, fs::path("/d"));
    EXPECT_EQ(b.appPath, fs::path("/srv/app"));  // not on the command line: the file's
    EXPECT_EQ(b.clock, EClockMode::Real);
    EXPECT_EQ(b.fps, 60);
    EXPECT_EQ(b.frames, 9u);
    EXPECT_EQ(b.seconds, 0.0);  // a limit on the command line replaces the file's
    EXPECT_EQ(b.logLevel, ELogLevel::Error);
    // An IPv6 address keeps its brackets, which separate its own colons from the one before the
    // port.
    EXPECT_EQ(b.downloadHost, "[::1]:9000");
    EXPECT_TRUE(b.skipUpdate);
    EXPECT_EQ(b.dumpScene, fs::path("/tmp/scene.json"));
}

// Each case pairs a faulty file with a piece of the message it must produce. The message gives the
// full key, such as run.fps, and for a wrong type also the type that was found. An integer does
// not pass as a boolean, nor a quoted number as a number.
TEST_F(SettingsParserTest, FileErrorsNameTheKeyAndTheType) {
    struct Case {
        std::string toml;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"[run]\nfsp = 3\n", "unknown key \"run.fsp\""},
        {"[graphics]\nwidth = 3\n", "unknown key \"graphics\""},
        {"verbose = true\n", "unknown key \"verbose\""},
        {"[run]\nfps = \"30\"\n", "run.fps must be an integer (got a string)"},
        {"[run]\noffline = 1\n", "run.offline must be a boolean (got an integer)"},
        {"[run]\nseconds = \"2\"\n", "run.seconds must be a number (got a string)"},
        {"[paths]\ndata = 5\n", "paths.data must be a string (got an integer)"},
        {"[net]\nxor_key = 300\n", "net.xor_key must be between 0 and 255"},
        {"[run]\nclock = \"slow\"\n", "run.clock must be \"real\" or \"fixed\""},
        {"[log]\nlevel = \"debug\"\n", "log.level must be \"info\", \"warning\" or \"error\""},
        {"[run]\nframes = 3\nseconds = 1.0\n", "run.frames and run.seconds exclude each other"},
        {"run = 3\n", "\"run\" must be a table (got an integer)"},
        {"[server]\nstall_timeout = 0\n", "server.stall_timeout must be more than 0"},
        {"[server]\nconnect_timeout = \"5\"\n", "server.connect_timeout must be a number (got a string)"},
        {"[run\n", "bad.toml:1:"},
    };
    for (auto& c : cases) {
        // Every case goes through the same assertions, so the trace adds the TOML text to a
        // failure to tell which one broke.
        SCOPED_TRACE(c.toml);
        // The name matters: the syntax error case expects the message to contain "bad.toml:1:",
        // the file and line.
        fs::path config = Write("bad.toml", c.toml);
        auto out = Parse({"--config", config.string()});
        EXPECT_FALSE(out.settings);
        EXPECT_EQ(out.exitCode, 2);
        // The text is searched for instead of compared whole, which leaves the parser free to put
        // the file or position around it.
        EXPECT_NE(out.message.find(c.expected), std::string::npos) << out.message;
        // Searching backwards from position 0 can match at the very start only, so this checks
        // that the message begins with the program name.
        EXPECT_EQ(out.message.rfind("runeframe: ", 0), 0u) << out.message;
    }
}

TEST_F(SettingsParserTest, FramesZeroMeansNoLimitOnTheCommandLineAsInTheFile) {
    fs::path config = Write("limited.toml", "[run]\nframes = 5\n");
    // The file's limit of 5 must give way to 0. The parser therefore has to tell "--frames 0" from
    // no --frames at all; treating 0 as not given would leave 5 in place.
    auto unlimited = Parse({"--skip-update", "--config", config.string(), "--frames", "0"});
    ASSERT_TRUE(unlimited.settings) << unlimited.message;
    EXPECT_EQ(unlimited.settings->frames, 0u);
    auto file = Parse({"--skip-update", "--config", Write("zero.toml", "[run]\nframes = 0\n").string()});
    ASSERT_TRUE(file.settings) << file.message;
    EXPECT_EQ(file.settings->frames, 0u);
    auto negative = Parse({"--frames", "-1"});
    EXPECT_FALSE(negative.settings);
    EXPECT_EQ(negative.exitCode, 2);
    // A bound on length rather than a fixed text: the message for a bad number has to stay short.
    EXPECT_LT(negative.message.size(), 200u) << negative.message;
}

TEST_F(SettingsParserTest, CommandLineErrors) {
    std::vector<std::vector<std::string>> cases = {
        {"--frames", "3", "--seconds", "2"},
        {"--clock", "slow"},
        {"--fps", "0"},
        {"--fps", "many"},
        {"--log-level", "debug"},
        {"--no-such-option"},
        {"--config", "/no/such/file.toml"},
        {"--ca-file", "/no/such/ca.pem"},
        {"--download-host", "evil.test/path?x="},
        {"--download-host", "user@host"},
        {"--download-host", "host:99999"},
        {"--download-host", "host:"},
    };
    for (auto& args : cases) {
        // Some cases consist of one argument, so args[1] is read only when it exists.
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        auto out = Parse(args);
        EXPECT_FALSE(out.settings);
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_FALSE(out.message.empty());
    }
    // Valid options still fail when they give neither a download host nor --skip-update.
    auto noHost = Parse({"--data", "/d"});
    EXPECT_EQ(noHost.exitCode, 2);
    EXPECT_EQ(noHost.message, "runeframe: no download host (--download-host or --skip-update)");
    // Help also comes back without settings, but with exit code 0 and the help text as the
    // message. A caller must therefore use the exit code, not the absence of settings, to tell it
    // from an error.
    auto help = Parse({"--help"});
    EXPECT_FALSE(help.settings);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.message.find("--download-host"), std::string::npos);
}

TEST_F(SettingsParserTest, OtherProgramsReuseTheSharedOptions) {
    CLI::App app{"tool", "rftool"};
    int port = 0;
    app.add_option("--port", port);
    SettingsParser parser(Settings::Defaults("/opt/app"));
    // The shared options have to be registered before app.parse, which would otherwise reject
    // --data as unknown. Passing false leaves out options such as --dump-scene, as the last check
    // shows.
    parser.AddOptions(app, false);
    std::vector<const char*> argv = {"rftool", "--port", "7", "--data", "/d", "--offline"};
    app.parse(static_cast<int>(argv.size()), argv.data());
    Settings s;
    // Finish fills the settings after the parse and returns something that tests false on success.
    // It accepts these arguments although they name no download host.
    ASSERT_FALSE(parser.Finish(s));
    EXPECT_EQ(port, 7);
    EXPECT_EQ(s.dataPath, fs::path("/d"));
    EXPECT_TRUE(s.offline);
    EXPECT_EQ(app.get_option_no_throw("--dump-scene"), nullptr);
}

}  // namespace
}  // namespace rf::engine::testing
