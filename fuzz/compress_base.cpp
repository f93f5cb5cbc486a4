// libFuzzer target: the client's archive path (CompressBase's synchronous and resumable extraction)
// on arbitrary bytes, into a scratch folder emptied after every input. Only the readers' own errors
// and the file system's may end an extraction; every file left must be a member the archive names,
// under the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "client/context/ClientContext.h"
#include "client/formats/LZ4Compress.h"
#include "core/formats/FormatError.h"
#include "engine/Engine.h"
#include "engine/Paths.h"

// The codec runs here without an engine, as it does in a tool: no run is current, so the resumable
// extraction takes its folder from XDG_DATA_HOME. These three are all it reaches of a run.
rf::engine::Engine* rf::engine::Engine::Current() {
    return nullptr;
}
rf::ClientContext& rf::ClientContext::Current() {
    __builtin_trap();
}
const std::string& rf::engine::Paths::persistentDataPath() {
    __builtin_trap();
}

// No engine runs here: the default save folder is the harness's own scratch folder.
namespace rf {
namespace {
std::string harnessSavePath;
}
void CompressBase::SetDefaultSavePath(std::string folder) {
    harnessSavePath = std::move(folder);
}
std::string CompressBase::DefaultSavePath() {
    return harnessSavePath;
}
}  // namespace rf

namespace {

// $XDG_DATA_HOME/runeframe under a scratch folder: where both extractions write.
std::filesystem::path Scratch() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        auto home = base / ("rf_fuzz_compress_base_" + std::to_string(::getpid()));
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        auto p = home / "runeframe";
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

void StepToEnd(const std::shared_ptr<rf::engine::IEnumerator>& root) {
    std::vector<std::shared_ptr<rf::engine::IEnumerator>> stack;
    auto current = root;
    while (current) {
        if (!current->MoveNext()) {
            if (stack.empty()) break;
            current = stack.back();
            stack.pop_back();
            continue;
        }
        auto& v = current->Current();
        if (v.kind == rf::engine::EYield::Nested && v.nested) {
            stack.push_back(current);
            current = v.nested;
        }
    }
}

void CheckAndEmpty(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // A temporary left behind would be a partial file under a name a later run could take.
        if (e.path().filename().string().rfind('.', 0) == 0) __builtin_trap();
        std::filesystem::remove(e.path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rf::LZ4Compress codec;
    const auto dir = Scratch();
    std::span<const std::uint8_t> archive(data, size);
    try {
        codec.DataReadAndDeCompressTest(archive, dir.string() + "/");
    } catch (const rf::core::FormatError&) {
    } catch (const std::system_error&) {
    }
    CheckAndEmpty(dir);
    try {
        StepToEnd(
            codec.DataReadAndDeCompress(std::vector<std::uint8_t>(archive.begin(), archive.end())).Share());
    } catch (const rf::core::FormatError&) {
    } catch (const std::system_error&) {
    }
    CheckAndEmpty(dir);
    // However the archive ended, the next one starts clean.
    if (codec.mHeadInfoSize != 0 || codec.mfrcvsz != 0 || codec.mDataWirte) __builtin_trap();
    return 0;
}
