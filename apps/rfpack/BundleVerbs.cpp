/*
 * Adds the `bundle` command with its `build` and `list` verbs to the command line. Parsing only
 * stores a closure in the shared `action`; the work happens when that closure is run, and its
 * result is the exit code. Build loads the manifest into a writer and streams the bundle into an
 * atomic file, while list parses a bundle and prints its table as tab-separated lines.
 */
#include "BundleVerbs.h"

#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "BundleManifest.h"
#include "core/assets/BundleTable.h"
#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"
#include "engine/AtomicFile.h"

namespace rfpack {
namespace {

// For a bundle that cannot be read, parsed or written. A manifest error counts as wrong usage and
// gives the other code.
constexpr int EXIT_BAD_DATA = 1;
constexpr int EXIT_USAGE = 2;

// Hands the code back so that a caller can report and leave in one `return`.
int Fail(const std::string& message, int code) {
    std::cerr << "rfpack: " << message << "\n";
    return code;
}

// Separates with spaces, as in `[0 0 64 32]`, because tabs divide the columns of the listing.
std::string Numbers(const float* v, int n) {
    std::ostringstream out;
    out << '[';
    for (int i = 0; i < n; ++i) out << (i ? " " : "") << v[i];
    out << ']';
    return out.str();
}

// What `bundle list` shows after an asset's size: the facts of its type.
std::string Details(const rf::core::BundleEntry& e) {
    using rf::core::EAssetType;
    std::ostringstream out;
    switch (e.type) {
        case EAssetType::Texture:
            out << e.texture.width << 'x' << e.texture.height << ' '
                << rf::core::PixelStore::Name(e.texture.store);
            break;
        case EAssetType::Sprite:
            out << e.sprite.texture << " rect " << Numbers(e.sprite.rect, 4) << " pivot "
                << Numbers(e.sprite.pivot, 2) << " border " << Numbers(e.sprite.border, 4);
            break;
        case EAssetType::Audio: {
            // Seconds are samples divided by frequency: 22050 samples at 44100 Hz print as 0.500.
            // A frequency of 0 gives 0 instead of a division by zero.
            double length = e.audio.frequency ? static_cast<double>(e.audio.samples) / e.audio.frequency : 0;
            out << e.audio.channels << " ch " << e.audio.frequency << " Hz " << e.audio.bitsPerSample
                << "-bit " << e.audio.samples << " samples " << std::fixed << std::setprecision(3) << length
                << " s";
            break;
        }
        // The remaining types have no facts to show, so their lines end with an empty last column.
        default:
            break;
    }
    return out.str();
}

int List(const std::string& file) {
    std::string bytes;
    try {
        bytes = rf::engine::ReadFileBytes(file);
    } catch (const std::system_error& e) {
        return Fail(e.what(), EXIT_BAD_DATA);
    }
    rf::core::BundleTable table;
    try {
        // The span only views `bytes`, which is declared outside the try block and so lives until
        // the function returns.
        table = rf::core::BundleTable::Parse(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const rf::core::FormatError& e) {
        return Fail(file + ": " + e.what(), EXIT_BAD_DATA);
    }
    std::cout << "dependencies:";
    for (const auto& d : table.dependencies) std::cout << ' ' << d;
    std::cout << '\n';
    for (const auto& e : table.assets) {
        // A path with tabs or control bytes would break the columns; those are shown quoted and escaped.
        bool plain = true;
        // The unsigned type matters: bytes from 0x80 up, as in UTF-8 names, count as plain,
        // whereas a signed char would make them negative and fail the `>= 0x20` test.
        for (unsigned char c : e.path) plain = plain && c >= 0x20 && c != 0x7F;
        std::cout << (plain ? e.path : rf::core::ResourceNames::Printable(e.path));
        std::cout << '\t' << rf::core::BundleTable::TypeName(e.type) << '\t' << e.size << '\t' << e.key
                  << '\t' << Details(e) << '\n';
    }
    return 0;
}

}  // namespace

// The callbacks hold `action` by reference, so it must still exist when the command line is
// parsed.
void AddBundleVerbs(CLI::App& app, Action& action) {
    auto* bundle = app.add_subcommand(
        "bundle", "Asset bundles (.abpak): a table of assets and the bundle's dependencies");
    bundle->require_subcommand(1);

    struct BuildArgs {
        std::string manifest, out;
    };
    // CLI11 writes the arguments into this struct after the function has returned. The closures
    // share its ownership and keep it alive until the action has run.
    auto build = std::make_shared<BuildArgs>();
    auto* b =
        bundle->add_subcommand("build",
                               "Build the bundle OUT from the TOML manifest MANIFEST (files named relative "
                               "to its folder); a manifest error names the file, asset and key and exits 2");
    b->add_option("MANIFEST", build->manifest, "TOML manifest: dependencies and [[asset]] tables")
        ->required();
    b->add_option("OUT", build->out, "bundle to write (replaced only when complete)")->required();
    b->callback([&action, build] {
        action = [build] {
            rf::core::BundleWriter writer;
            try {
                // Loaded before the output is opened, so a faulty manifest leaves OUT untouched.
                writer = BundleManifest::Load(build->manifest);
            } catch (const ManifestError& e) {
                return Fail(e.what(), EXIT_USAGE);
            }
            try {
                rf::engine::AtomicFileWriter out(build->out);
                writer.Finish([&out](const std::uint8_t* d, std::size_t n) { out.Write(d, n); });
                // Reached only when Finish has handed over every byte; an exception before it
                // skips the commit.
                out.Commit();
            } catch (const std::system_error& e) {
                return Fail(build->out + ": " + e.what(), EXIT_BAD_DATA);
            } catch (const rf::core::FormatError& e) {
                return Fail(build->out + ": " + e.what(), EXIT_BAD_DATA);
            }
            return 0;
        };
    });

    auto list = std::make_shared<std::string>();
    auto* l =
        bundle->add_subcommand("list",
                               "Print the bundle's dependencies, then one line per asset: path, type, size, "
                               "key and its type's facts, separated by tabs");
    l->add_option("FILE", *list, "bundle to read")->required();
    l->callback([&action, list] { action = [list] { return List(*list); }; });
}

}  // namespace rfpack
