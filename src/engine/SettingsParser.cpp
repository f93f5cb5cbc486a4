/*
 * Turns defaults, a TOML file and command-line options into one checked Settings, each layer
 * overriding the one before. Parse registers the options with CLI11, which fills Given, and then
 * calls Finish; that applies the file through ApplyTomlFile and copies over just the options that
 * were typed. The table in Keys decides which TOML keys exist and how each is checked, and
 * ApplyTable walks a parsed file against it. Errors travel as an optional string, nullopt meaning
 * success, and the caller's settings are replaced only once the whole step has succeeded.
 */
#include "engine/SettingsParser.h"

#include <toml++/toml.h>
#include <CLI/CLI.hpp>

#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/AtomicFile.h"

namespace rf::engine {
namespace {

// The returned text is the tail of a sentence: ApplyTable puts the source and key name before it.
// mode keeps its value when the text is neither word.
std::optional<std::string> ParseClock(std::string_view text, EClockMode& mode) {
    if (text == "real") {
        mode = EClockMode::Real;
    } else if (text == "fixed") {
        mode = EClockMode::Fixed;
    } else {
        return std::string("must be \"real\" or \"fixed\"");
    }
    return std::nullopt;
}

// The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// HOST[:PORT] with a plain name, an IPv4 address or a bracketed IPv6 address. Anything else (a path,
// credentials, a query) would change which URL the client asks for, so it is refused here.
std::optional<std::string> CheckHost(std::string_view text) {
    // No host at all passes here; Finish decides whether one is required.
    if (text.empty()) return std::nullopt;
    std::string_view host = text;
    std::string_view port;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:8080"
    // gives the address "::1", the rest ":8080" and the port "8080".
    if (host.front() == '[') {
        std::size_t close = host.find(']');
        // close == 1 is the empty pair "[]".
        if (close == std::string_view::npos || close == 1) return std::string("is not HOST[:PORT]");
        for (char c : host.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return std::string("is not HOST[:PORT]");
        std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::string("is not HOST[:PORT]");
            port = rest.substr(1);
            if (port.empty()) return std::string("has an empty port");
        }
    } else {
        // The first colon splits, so an IPv6 address without brackets fails below: "::1" leaves an
        // empty host, and "fe80::1" leaves the port ":1", which is not a number.
        std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
            if (port.empty()) return std::string("has an empty port");
        }
        if (host.empty()) return std::string("has an empty host name");
        for (char c : host)
            if (!IsHostChar(c)) return std::string("is not HOST[:PORT]");
    }
    if (!port.empty()) {
        // Five characters at most keep value at or below 99999, so the sum below cannot overflow.
        // Leading zeros count towards the length: "00080" passes as 80, "000080" is refused.
        if (port.size() > 5) return std::string("has a port outside 1-65535");
        unsigned value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::string("has a port that is not a number");
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return std::string("has a port outside 1-65535");
    }
    return std::nullopt;
}

// Checks that need the final values, run by Finish after all layers are merged. ApplyToml and
// ApplyTomlFile do not call it, so settings taken from them alone have an unchecked host and CA
// file.
std::optional<std::string> CheckSettings(const Settings& s) {
    if (auto e = CheckHost(s.downloadHost)) return "download host \"" + s.downloadHost + "\" " + *e;
    if (!s.caFile.empty()) {
        std::error_code error;
        // With the error_code overload a path that cannot be examined gives false instead of
        // throwing, so it gets the same message as a missing file.
        if (!std::filesystem::is_regular_file(s.caFile, error))
            return "CA file " + s.caFile.string() + " does not exist or is not a file";
    }
    if (s.frames > 0 && s.seconds > 0) return std::string("frames and seconds exclude each other");
    return std::nullopt;
}

// Names a node's type with its article, to fit "(got ...)" in the messages. The default covers
// TOML's date, time and date-time types.
const char* TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        default:
            return "a date or time";
    }
}

// One key of the file: how to check and apply it.
using Apply =
    std::function<std::optional<std::string>(const toml::node&, Settings&, const std::filesystem::path&)>;

// Compares the exact TOML type without converting: 30.0 is refused where an integer is wanted, and
// "30" in quotes as well.
std::optional<std::string> Expect(const toml::node& node, toml::node_type type, const char* name) {
    if (node.type() == type) return std::nullopt;
    return std::string("must be ") + name + " (got " + TypeName(node) + ")";
}

// Builds the Apply for a text field; the member pointer is captured, so one function serves every
// such key. It checks the type alone: the form of download_host is left to CheckSettings.
Apply StringKey(std::string Settings::*field) {
    return [field](const toml::node& node, Settings& s,
                   const std::filesystem::path&) -> std::optional<std::string> {
        if (auto e = Expect(node, toml::node_type::string, "a string")) return e;
        s.*field = node.value<std::string>().value_or("");
        return std::nullopt;
    };
}

// Relative paths in a file are taken from the file's own folder, so a config works from anywhere.
Apply PathKey(std::filesystem::path Settings::*field) {
    return [field](const toml::node& node, Settings& s,
                   const std::filesystem::path& base) -> std::optional<std::string> {
        if (auto e = Expect(node, toml::node_type::string, "a string")) return e;
        std::filesystem::path p = node.value<std::string>().value_or("");
        // With the base /etc/game, "save" becomes /etc/game/save. An empty path stays empty, so it
        // still reads as not set, and without a base (ApplyToml) a relative path stays as written.
        if (!p.empty() && p.is_relative() && !base.empty()) p = base / p;
        s.*field = p;
        return std::nullopt;
    };
}

// Checks the limits in 64 bits before the cast to T, so low and high must fit T or the cast could
// change the value. range is kept as a bare pointer in the returned function and must outlive it;
// the string literals in Keys do.
template <typename T>
Apply IntegerKey(T Settings::*field, std::int64_t low, std::int64_t high, const char* range) {
    return
        [=](const toml::node& node, Settings& s, const std::filesystem::path&) -> std::optional<std::string> {
            if (auto e = Expect(node, toml::node_type::integer, "an integer")) return e;
            std::int64_t v = node.value<std::int64_t>().value_or(0);
            if (v < low || v > high) return std::string("must be ") + range;
            s.*field = static_cast<T>(v);
            return std::nullopt;
        };
}

// A positive number of seconds.
Apply SecondsKey(double Settings::*field) {
    return [field](const toml::node& node, Settings& s,
                   const std::filesystem::path&) -> std::optional<std::string> {
        // Integers and floats are both accepted, so 10 and 10.0 mean the same.
        if (!node.is_number()) return std::string("must be a number (got ") + TypeName(node) + ")";
        double v = node.value<double>().value_or(0);
        // Written as !(v > 0) so that NaN, for which every comparison is false, is refused too.
        if (!(v > 0) || v > 86400) return std::string("must be more than 0 and at most 86400 seconds");
        s.*field = v;
        return std::nullopt;
    };
}

// The whole file format as section, key and action, built once on first use. A new setting needs
// an entry here, or ApplyTable refuses its key as unknown.
const std::map<std::string, std::map<std::string, Apply>, std::less<>>& Keys() {
    static const std::map<std::string, std::map<std::string, Apply>, std::less<>> keys = {
        {"paths", {{"data", PathKey(&Settings::dataPath)}, {"app", PathKey(&Settings::appPath)}}},
        {"server",
         {{"download_host", StringKey(&Settings::downloadHost)},
          {"ca_file", PathKey(&Settings::caFile)},
          {"weblogin_url", StringKey(&Settings::webloginUrl)},
          {"connect_timeout", SecondsKey(&Settings::connectTimeout)},
          {"stall_timeout", SecondsKey(&Settings::stallTimeout)}}},
        {"net",
         {{"xor_key", IntegerKey(&Settings::xorKey, 0, 255, "between 0 and 255")},
          {"max_frame", IntegerKey(&Settings::maxFrame, 0, INT64_MAX, "0 or more")}}},
        {"run",
         {{"clock",
           [](const toml::node& node, Settings& s,
              const std::filesystem::path&) -> std::optional<std::string> {
               if (auto e = Expect(node, toml::node_type::string, "a string")) return e;
               return ParseClock(node.value<std::string>().value_or(""), s.clock);
           }},
          {"fps", IntegerKey(&Settings::fps, 0, 100000, "between 0 and 100000")},
          {"frames", IntegerKey(&Settings::frames, 0, INT64_MAX, "0 or more")},
          {"seconds",
           [](const toml::node& node, Settings& s,
              const std::filesystem::path&) -> std::optional<std::string> {
               if (!node.is_number()) return std::string("must be a number (got ") + TypeName(node) + ")";
               double v = node.value<double>().value_or(0);
               // Unlike SecondsKey this lets 0 through, which means no limit; NaN still fails the
               // negated test.
               if (!(v >= 0)) return std::string("must be 0 or more");
               s.seconds = v;
               return std::nullopt;
           }},
          {"url_opener", StringKey(&Settings::urlOpener)},
          {"offline",
           [](const toml::node& node, Settings& s,
              const std::filesystem::path&) -> std::optional<std::string> {
               if (auto e = Expect(node, toml::node_type::boolean, "a boolean")) return e;
               s.offline = node.value<bool>().value_or(false);
               return std::nullopt;
           }}}},
        {"log",
         {{"file", PathKey(&Settings::logFile)},
          {"level",
           [](const toml::node& node, Settings& s,
              const std::filesystem::path&) -> std::optional<std::string> {
               if (auto e = Expect(node, toml::node_type::string, "a string")) return e;
               if (!Log::ParseLevel(node.value<std::string>().value_or(""), s.logLevel))
                   return std::string("must be \"info\", \"warning\" or \"error\"");
               return std::nullopt;
           }}}},
    };
    return keys;
}

// Applies a parsed file to settings and stops at the first error. base is the folder that relative
// paths are taken from.
std::optional<std::string> ApplyTable(const toml::table& table, std::string_view source, Settings& settings,
                                      const std::filesystem::path& base) {
    const std::string prefix = std::string(source) + ": ";
    // All keys go into a copy, so an error halfway through leaves the caller's settings as they
    // were.
    Settings result = settings;
    for (auto&& [sectionKey, sectionNode] : table) {
        std::string section(sectionKey.str());
        auto known = Keys().find(section);
        // An unknown section or key is an error instead of being skipped, so a misspelt name
        // cannot go unnoticed.
        if (known == Keys().end()) return prefix + "unknown key \"" + section + "\"";
        const toml::table* entries = sectionNode.as_table();
        if (!entries)
            return prefix + "\"" + section + "\" must be a table (got " + TypeName(sectionNode) + ")";
        for (auto&& [key, node] : *entries) {
            std::string name = section + "." + std::string(key.str());
            auto apply = known->second.find(std::string(key.str()));
            if (apply == known->second.end()) return prefix + "unknown key \"" + name + "\"";
            // The parts join into one line, such as "a.toml: run.fps must be an integer (got a
            // string)".
            if (auto error = apply->second(node, result, base)) return prefix + name + " " + *error;
        }
    }
    // Tested after the loop because either key may come first. Values already in the settings
    // count too: a file that sets only seconds is refused when frames was above 0 before it.
    if (result.frames > 0 && result.seconds > 0)
        return prefix + "run.frames and run.seconds exclude each other";
    settings = std::move(result);
    return std::nullopt;
}

// A count of 0 or more, with a message short enough to read.
CLI::Validator WholeNumber() {
    // CLI11 takes an empty string from a validator as a pass. Testing the text itself turns away
    // "-1", "+5" and "1.5" with this message before any conversion.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string() : "must be a whole number, 0 or more (0: no limit)";
        },
        "0 or more");
}

}  // namespace

// Where CLI11 stores what was typed, together with the option objects that tell whether it was
// typed at all. The values alone cannot tell: fps is 0 both before parsing and when --fps is
// absent.
struct SettingsParser::Given {
    std::string config, app, data, downloadHost, caFile, clock, log, logLevel, dumpScene;
    int fps = 0;
    std::uint64_t frames = 0;
    double seconds = 0;
    bool skipUpdate = false;
    bool offline = false;
    // The App owns these options, so it must still exist when Finish reads their counts.
    CLI::Option* configOption = nullptr;
    CLI::Option* appOption = nullptr;
    CLI::Option* dataOption = nullptr;
    CLI::Option* hostOption = nullptr;
    CLI::Option* caOption = nullptr;
    CLI::Option* clockOption = nullptr;
    CLI::Option* fpsOption = nullptr;
    CLI::Option* framesOption = nullptr;
    CLI::Option* secondsOption = nullptr;
    CLI::Option* logOption = nullptr;
    CLI::Option* levelOption = nullptr;
    CLI::Option* offlineOption = nullptr;
    // This one and dumpOption stay null unless AddOptions ran with clientOnly.
    CLI::Option* skipOption = nullptr;
    CLI::Option* dumpOption = nullptr;
};

SettingsParser::SettingsParser(Settings defaults) : defaults_(std::move(defaults)), given_(new Given) {}

// The delete needs the complete type, which is defined just above.
SettingsParser::~SettingsParser() {
    delete given_;
}

// Binds the options to the fields of given_. The App keeps references to them, so this parser has
// to outlive app.parse; the order is AddOptions, parse, Finish.
void SettingsParser::AddOptions(CLI::App& app, bool clientOnly) {
    Given& g = *given_;
    g.configOption = app.add_option("--config", g.config, "TOML settings file");
    g.appOption = app.add_option("--app", g.app, "application package folder");
    g.dataOption = app.add_option("--data", g.data, "persistent data folder");
    g.hostOption = app.add_option("--download-host", g.downloadHost, "download server, HOST[:PORT]");
    g.caOption = app.add_option("--ca-file", g.caFile, "extra trusted CA certificates (PEM)");
    // CLI11 refuses any other word during parsing, which is why Finish can ignore the result of
    // ParseClock.
    g.clockOption =
        app.add_option("--clock", g.clock, "real or fixed")->check(CLI::IsMember({"real", "fixed"}));
    // The range starts at 1, while run.fps in a file may also be 0 for a rate that is not fixed.
    g.fpsOption =
        app.add_option("--fps", g.fps, "fixed frame rate for the run")->check(CLI::Range(1, 100000));
    g.framesOption = app.add_option("--frames", g.frames, "stop after N frames (0: no limit)")
                         ->check(WholeNumber());
    g.secondsOption = app.add_option("--seconds", g.seconds, "stop after S seconds of unscaled time")
                          ->check(CLI::PositiveNumber);
    // Typing both limits is a parse error, so Finish meets at most one of them.
    g.framesOption->excludes(g.secondsOption);
    g.logOption = app.add_option("--log", g.log, "log file");
    g.levelOption = app.add_option("--log-level", g.logLevel, "info, warning or error")
                        ->check(CLI::IsMember({"info", "warning", "error"}));
    g.offlineOption = app.add_flag("--offline", g.offline, "report no network reachability");
    // Programs that pass false do not know these two options, and Finish then skips the download
    // host requirement as well.
    if (clientOnly) {
        g.skipOption = app.add_flag("--skip-update", g.skipUpdate, "boot without the resource update");
        g.dumpOption = app.add_option("--dump-scene", g.dumpScene, "write the scenes as JSON at exit");
    }
}

// Merges the layers in the order defaults, file, options. Everything happens in a local copy, and
// out is written only at the end, so it is unchanged after an error.
std::optional<std::string> SettingsParser::Finish(Settings& out) const {
    const Given& g = *given_;
    // The null test covers the client options that were not registered.
    auto given = [](CLI::Option* o) { return o && o->count() > 0; };
    // Paths typed on the command line are relative to the working directory, unlike those in a
    // file. If no absolute form can be had, the path is used as typed.
    auto absolute = [](const std::string& p) {
        std::error_code error;
        auto a = std::filesystem::absolute(p, error);
        return error ? std::filesystem::path(p) : a;
    };
    Settings s = defaults_;
    if (given(g.configOption)) {
        // The path is made absolute first so that its parent folder is a full base for the
        // relative paths in the file.
        s.configFile = absolute(g.config);
        // The path argument is a member of the very settings being replaced. That works because
        // ApplyTable assigns them as its last step and nothing reads the path afterwards.
        if (auto error = ApplyTomlFile(s.configFile, s)) return error;
    }
    if (given(g.appOption)) s.appPath = absolute(g.app);
    if (given(g.dataOption)) s.dataPath = absolute(g.data);
    if (given(g.hostOption)) s.downloadHost = g.downloadHost;
    if (given(g.caOption)) s.caFile = absolute(g.caFile);
    if (given(g.clockOption)) ParseClock(g.clock, s.clock);
    if (given(g.fpsOption)) s.fps = g.fps;
    // A limit on the command line replaces whichever limit the file set.
    if (given(g.framesOption)) {
        // Clearing the other limit keeps the two from clashing in CheckSettings: a file with
        // seconds = 60 and --frames 100 gives 100 frames and no time limit. --frames 0 therefore
        // lifts a limit of either kind.
        s.frames = g.frames;
        s.seconds = 0;
    }
    if (given(g.secondsOption)) {
        s.seconds = g.seconds;
        s.frames = 0;
    }
    if (given(g.logOption)) s.logFile = absolute(g.log);
    if (given(g.levelOption)) Log::ParseLevel(g.logLevel, s.logLevel);
    // The flag's value is copied, not assumed to be true, since CLI11 also accepts
    // --offline=false; that can undo an offline = true from the file.
    if (given(g.offlineOption)) s.offline = g.offline;
    if (given(g.skipOption)) s.skipUpdate = g.skipUpdate;
    if (given(g.dumpOption)) s.dumpScene = absolute(g.dumpScene);
    // Tested after the merge, because the defaults, the file or --data may each supply the folder.
    if (s.dataPath.empty()) return std::string("no data folder: set --data, XDG_DATA_HOME or HOME");
    // The client updates from a download server unless told to boot what it already has.
    if (g.skipOption && !s.skipUpdate && s.downloadHost.empty())
        return std::string("no download host (--download-host or --skip-update)");
    // Checking this late means that a bad host or CA file in the config does no harm when an
    // option replaces it.
    if (auto error = CheckSettings(s)) return error;
    out = std::move(s);
    return std::nullopt;
}

// Runs a whole command line for the client. The outcome carries settings only on success;
// otherwise its message holds the help text or the error, and errors set exit code 2.
SettingsParser::Outcome SettingsParser::Parse(int argc, const char* const* argv,
                                              const std::filesystem::path& defaultApp,
                                              std::string_view programName) {
    Outcome outcome;
    CLI::App app{"Runeframe client", std::string(programName)};
    app.footer(
        "Exit status: 0 a normal end or quit, 1 an internal failure, 2 a usage error, 3 a quit from the\n"
        "update's error dialog, 130 after SIGINT, 143 after SIGTERM. A first SIGINT or SIGTERM ends the run\n"
        "as a quit does (quit callbacks, log, scene dump); a second one ends it at once.");
    SettingsParser parser(Settings::Defaults(defaultApp));
    parser.AddOptions(app, true);
    try {
        // The order of the handlers matters: CLI11 reports a help request by exceptions derived
        // from ParseError, so the general handler placed first would turn --help into a usage
        // error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.message = app.help();
        return outcome;
    } catch (const CLI::CallForAllHelp&) {
        outcome.message = app.help("", CLI::AppFormatMode::All);
        return outcome;
    } catch (const CLI::ParseError& e) {
        outcome.message = std::string(programName) + ": " + e.what();
        outcome.exitCode = 2;
        return outcome;
    }
    Settings settings;
    // Errors found while merging, such as a bad config file or a missing data folder, end like a
    // mistyped option: program name in front, exit code 2.
    if (auto error = parser.Finish(settings)) {
        outcome.message = std::string(programName) + ": " + *error;
        outcome.exitCode = 2;
        return outcome;
    }
    outcome.settings = std::move(settings);
    return outcome;
}

// Applies TOML held in memory; sourceName serves only to label messages. The empty base leaves
// relative paths unresolved.
std::optional<std::string> SettingsParser::ApplyToml(std::string_view text, std::string_view sourceName,
                                                     Settings& settings) {
    try {
        toml::table table = toml::parse(text, sourceName);
        return ApplyTable(table, sourceName, settings, {});
    } catch (const toml::parse_error& e) {
        // Syntax errors get the form source:line:column: text, while ApplyTable's own errors name
        // the key and give no position.
        std::ostringstream message;
        message << sourceName << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
                << e.description();
        return message.str();
    }
}

// Like ApplyToml, but reads the text from a file and resolves relative paths against that file's
// folder. A read failure comes back as an error string, not as an exception.
std::optional<std::string> SettingsParser::ApplyTomlFile(const std::filesystem::path& file,
                                                         Settings& settings) {
    std::string text;
    try {
        text = ReadFileBytes(file);
    } catch (const std::exception& e) {
        return "cannot read config file " + file.string() + ": " + e.what();
    }
    try {
        toml::table table = toml::parse(text, file.string());
        // For a bare name such as "a.toml" parent_path is empty, and relative paths then stay
        // relative; Finish avoids this by passing an absolute path.
        return ApplyTable(table, file.string(), settings, file.parent_path());
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        message << file.string() << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
                << e.description();
        return message.str();
    }
}

}  // namespace rf::engine
