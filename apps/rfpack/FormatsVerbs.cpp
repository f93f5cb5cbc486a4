/*
 * Adds the `lz4`, `zpack` and `md5` commands to the command line. Each verb's callback stores a
 * closure in the shared `action`, and running it does the work and gives the exit code. The
 * arguments live in shared structs that the closures keep alive after the set-up functions have
 * returned. The lz4 and zpack bodies run inside Guarded, which turns exceptions into one line on
 * stderr, while md5 handles errors file by file so that one bad file does not stop the rest.
 */
#include "FormatsVerbs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ArchiveExtractor.h"
#include "client/formats/LZ4Compress.h"
#include "client/formats/ZPackHeader.h"
#include "client/formats/ZlibFilesPack.h"
#include "core/formats/FormatError.h"
#include "core/formats/Md5Text.h"
#include "core/formats/ParallelChunkWriter.h"
#include "core/formats/ResourceNames.h"
#include "core/formats/ZPackTable.h"
#include "engine/AtomicFile.h"

namespace rfpack {
namespace {

constexpr int EXIT_BAD_DATA = 1;
constexpr int EXIT_USAGE = 2;
// Input is read in pieces of this size.
constexpr std::size_t READ_PIECE = 1u << 20;

int Fail(const std::string& message, int code = EXIT_BAD_DATA) {
    std::cerr << "rfpack: " << message << "\n";
    return code;
}

// Holds the whole file in memory, and for a moment twice, while the string is copied into the
// vector.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::string s = rf::engine::ReadFileBytes(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Runs a verb body, turning the format's and the file system's errors into one line and exit 1.
int Guarded(const std::string& subject, const std::function<int()>& body) {
    // The order of the handlers matters: std::system_error derives from std::exception and has to
    // be caught first. Its text is printed without the subject, since the file at fault may be
    // another one, such as an input of `zpack create`, whose subject is the archive.
    try {
        return body();
    } catch (const rf::core::FormatError& e) {
        return Fail(subject + ": " + e.what());
    } catch (const std::system_error& e) {
        return Fail(e.what());
    } catch (const std::exception& e) {
        return Fail(subject + ": " + e.what());
    }
}

// Compresses IN into OUT with the client's chunk settings, the blocks spread over `jobs` threads.
int PackFile(const std::string& in, const std::string& out, unsigned jobs) {
    // The input is opened before the output writer is made, so a missing IN leaves OUT alone.
    int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + in);
    // Closes the input on every way out, including the throws from reading, compressing and
    // writing.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    rf::engine::AtomicFileWriter file(out);
    // The callback refers to `file`, so the writer is declared after it and is destroyed first.
    rf::core::ParallelChunkWriter writer([&file](const std::uint8_t* d, std::size_t n) { file.Write(d, n); },
                                         jobs);
    std::vector<std::uint8_t> buf(READ_PIECE);
    for (;;) {
        // A read may return fewer bytes than asked for; that is not the end of the input, only 0
        // is. A read interrupted by a signal is simply tried again.
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + in);
        if (n == 0) break;
        writer.Write(buf.data(), static_cast<std::size_t>(n));
    }
    // Flush has to come before Commit, so that what the writer still holds gets into the file
    // before it replaces OUT.
    writer.Flush();
    file.Commit();
    return 0;
}

void AddLz4(CLI::App& app, Action& action) {
    auto* lz4 = app.add_subcommand("lz4", "LZ4 chunk-stream files (1 MiB blocks, high compression)");
    lz4->require_subcommand(1);

    // Used by both verbs; unpack leaves `jobs` alone.
    struct Args {
        std::string in, out;
        unsigned jobs = 0;
    };
    auto pack = std::make_shared<Args>();
    auto* p = lz4->add_subcommand("pack", "Compress the file IN into the chunk-stream file OUT");
    p->add_option("IN", pack->in, "file to compress")->required();
    p->add_option("OUT", pack->out, "chunk-stream file to write (replaced when complete)")->required();
    p->add_option("-j,--jobs", pack->jobs,
                  "threads compressing blocks (default 0: one per core); the output is the same for any "
                  "number")
        ->check(CLI::Range(0u, 1024u));
    p->callback([&action, pack] {
        // Captures the shared pointer by value, so the arguments outlive the parser's callback.
        action = [pack] {
            return Guarded(pack->in, [&] { return PackFile(pack->in, pack->out, pack->jobs); });
        };
    });

    auto unpack = std::make_shared<Args>();
    auto* u = lz4->add_subcommand("unpack", "Decompress the chunk-stream file IN into the file OUT");
    u->add_option("IN", unpack->in, "chunk-stream file to read")->required();
    u->add_option("OUT", unpack->out, "file to write (only when the whole stream decoded)")->required();
    u->callback([&action, unpack] {
        action = [unpack] {
            return Guarded(unpack->in, [&] {
                // The same resumable decompression the client runs, stepped to its end: the input is
                // read in pieces and never held whole. The tool runs no engine, so it has a codec of
                // its own rather than a run's.
                rf::LZ4Compress codec;
                // The task advances only through MoveNext, so the empty loop is what does the
                // decompression. `codec` is declared first and therefore outlives the task.
                auto task = codec.Decompress(unpack->in, unpack->out);
                while (task.MoveNext()) {
                }
                return 0;
            });
        };
    });
}

// The parser collects PATH and --as values in two separate lists, which loses how they were mixed;
// MembersInOrder restores that.
struct CreateArgs {
    std::string out;
    std::vector<std::string> paths;
    std::vector<std::string> named;
};

// The members in command-line order: each PATH named after its file without the last extension,
// each --as NAME=PATH under NAME.
std::vector<std::pair<std::string, std::string>> MembersInOrder(CLI::App& sub, const CreateArgs& args,
                                                                const CLI::Option* pathsOpt,
                                                                const CLI::Option* asOpt) {
    // Walks the options in the order they were parsed and takes the next value from the matching
    // list. With `a.dat --as X=b.dat c.dat` the lists are {a.dat, c.dat} and {X=b.dat}, and the
    // members come out as a, X, c.
    std::vector<std::pair<std::string, std::string>> members;
    std::size_t nextPath = 0, nextAs = 0;
    auto addPath = [&](const std::string& path) {
        // Only the last extension goes: `dir/x.tar.gz` becomes `x.tar`.
        members.emplace_back(std::filesystem::path(path).stem().string(), path);
    };
    auto addAs = [&](const std::string& assignment) {
        // Splits at the first `=`, so a path may contain more of them but a name cannot: `A=b=c`
        // is member A from the file `b=c`. An empty name is not caught here but left to the
        // caller's name check.
        auto eq = assignment.find('=');
        if (eq == std::string::npos)
            throw CLI::ValidationError("--as", "expects NAME=PATH, got \"" + assignment + "\"");
        members.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
    };
    for (const CLI::Option* opt : sub.parse_order()) {
        // OUT is in the parse order too and matches neither option. The bounds checks guard
        // against more mentions than values, and the two loops below add the values that had no
        // mention of their own, so nothing is dropped.
        if (opt == pathsOpt && nextPath < args.paths.size()) addPath(args.paths[nextPath++]);
        if (opt == asOpt && nextAs < args.named.size()) addAs(args.named[nextAs++]);
    }
    while (nextPath < args.paths.size()) addPath(args.paths[nextPath++]);
    while (nextAs < args.named.size()) addAs(args.named[nextAs++]);
    return members;
}

void AddZpack(CLI::App& app, Action& action) {
    auto* zpack = app.add_subcommand("zpack", "ZPack archives (.zfp): members compressed one by one");
    zpack->require_subcommand(1);

    auto create = std::make_shared<CreateArgs>();
    auto* c = zpack->add_subcommand(
        "create", "Write the archive OUT with one member per file (none: the empty archive)");
    c->add_option("OUT", create->out, "archive to write (replaced when complete)")->required();
    auto* pathsOpt = c->add_option("PATH", create->paths,
                                   "file to add, named after the file without its last extension "
                                   "(ResourceList.dat becomes ResourceList)");
    // Without allow_extra_args(false) one --as could also swallow the plain PATH arguments after
    // it; this way it takes a single value.
    auto* asOpt = c->add_option("--as", create->named, "add the file PATH as the member NAME")
                      ->type_name("NAME=PATH")
                      ->allow_extra_args(false);
    // Names are checked in the parser's callback and not in the action, so a bad one is reported
    // as a command-line error before any file is read.
    c->callback([&action, create, c, pathsOpt, asOpt] {
        auto members = MembersInOrder(*c, *create, pathsOpt, asOpt);
        std::set<std::string> seen;
        for (const auto& [name, path] : members) {
            // The client's reader would refuse these, so the archive would never install.
            if (!rf::core::ResourceNames::IsSafeMemberName(name)) {
                throw CLI::ValidationError("zpack create", "member name refused by the reader: " +
                                                               rf::core::ResourceNames::Printable(name));
            }
            // Plain paths can clash as well: `a/x.dat` and `b/x.txt` both give the member x.
            if (!seen.insert(name).second) {
                throw CLI::ValidationError(
                    "zpack create", "duplicate member name " + rf::core::ResourceNames::Printable(name));
            }
        }
        // Takes its own copy of `members`, which is local to the callback and gone by the time the
        // action runs.
        action = [create, members] {
            return Guarded(create->out, [&] {
                std::vector<rf::ZSourceData> sources;
                sources.reserve(members.size());
                // Every input is loaded before the archive is begun, so an unreadable file stops
                // the verb with OUT untouched. The price is that all members are in memory at
                // once.
                for (const auto& [name, path] : members) sources.push_back({name, ReadAll(path), {}});
                rf::ZlibFilesPack::GeneratePack(create->out, sources);
                return 0;
            });
        };
    });

    auto list = std::make_shared<std::string>();
    auto* l = zpack->add_subcommand("list", "Print each member: name, tab, cmpSize, tab, rawSize");
    l->add_option("ARCHIVE", *list, "archive to read")->required();
    l->callback([&action, list] {
        action = [list] {
            return Guarded(*list, [&] {
                auto bytes = ReadAll(*list);
                rf::ZPackHeader header;
                // The header is looked for only in the first MAX_INFO_SIZE bytes, or in the whole
                // file when it is shorter.
                auto held = std::min<std::size_t>(bytes.size(), rf::ZlibFilesPack::MAX_INFO_SIZE);
                auto infos = header.ReadInfos(bytes, 0, static_cast<std::int64_t>(held));
                if (!infos) {
                    // With the full window at hand, a header that did not parse cannot be blamed
                    // on a short file and gets the reader's own error. With fewer bytes the
                    // archive is reported as cut off.
                    if (held == static_cast<std::size_t>(rf::ZlibFilesPack::MAX_INFO_SIZE)) {
                        throw rf::core::FormatError(rf::core::READ_INFOS_ERROR_TEXT);
                    }
                    throw rf::core::FormatError("archive ends inside its header");
                }
                for (const auto& info : *infos) {
                    // The explicit length of 5 is needed because the set ends with a NUL, which a
                    // plain C string would drop. Names holding one of these characters are printed
                    // escaped, so each member stays on one line with its columns intact.
                    bool plain = info.name.find_first_of(std::string("\t\n\r\x1b\0", 5)) == std::string::npos;
                    std::cout << (plain ? info.name : rf::core::ResourceNames::Printable(info.name)) << '\t'
                              << info.cmpSize << '\t' << info.rawSize << '\n';
                }
                return 0;
            });
        };
    });

    struct ExtractArgs {
        std::string archive, dir;
    };
    auto extract = std::make_shared<ExtractArgs>();
    auto* x = zpack->add_subcommand("extract",
                                    "Extract every member into DIR as the client does: ResourceList as "
                                    "ResourceList.dat, every other member as NAME.abpak; stops at the first "
                                    "member that is refused or fails, keeping those before it");
    x->add_option("ARCHIVE", extract->archive, "archive to read")->required();
    x->add_option("DIR", extract->dir, "destination folder (created when missing)")->required();
    x->callback([&action, extract] {
        action = [extract] {
            return Guarded(extract->archive, [&] {
                // A folder that already exists is fine. It is made before the archive is opened,
                // so it stays behind, empty, when the archive cannot be read.
                std::filesystem::create_directories(extract->dir);
                ArchiveExtractor::Extract(extract->archive, extract->dir);
                return 0;
            });
        };
    });
}

void AddMd5(CLI::App& app, Action& action) {
    auto files = std::make_shared<std::vector<std::string>>();
    auto* m =
        app.add_subcommand("md5", "Print the MD5 text of each FILE (upper-case hex), two spaces, its path");
    m->add_option("FILE", *files, "files to digest")->required();
    m->callback([&action, files] {
        action = [files] {
            int code = 0;
            for (const auto& f : *files) {
                try {
                    // The digest is computed before anything of the line is printed, so a file
                    // that fails leaves no half line on stdout.
                    std::cout << rf::core::Md5Text::OfFile(f) << "  " << f << '\n';
                } catch (const std::exception& e) {
                    // Pushes out the lines printed so far, so that the error on stderr appears
                    // after them when both go to the same terminal.
                    std::cout.flush();
                    // Later files that succeed do not reset the code: one failure among many is
                    // enough for exit 1.
                    code = Fail(e.what());
                }
            }
            return code;
        };
    });
}

}  // namespace

void AddFormatsVerbs(CLI::App& app, Action& action) {
    AddLz4(app, action);
    AddZpack(app, action);
    AddMd5(app, action);
}

}  // namespace rfpack
