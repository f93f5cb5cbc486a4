/*
 * Builds a download-server tree from a content folder described by server.toml. Build checks the
 * manifest as it goes, hands scripts, data, images and bundles to a MemberQueue, and lets the
 * handlers fill in digests, sizes and checksums in records it owns. Only after the queue has
 * finished are the lists written from those records, then the packages made from the installed
 * bundle bytes, and at the very end the download and version files. Mistakes in the manifest
 * surface as ManifestError with the file and key, which the verb turns into exit status 2.
 */
#include "ServerTree.h"

#include <toml++/toml.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "BundleManifest.h"
#include "MemberQueue.h"
#include "core/assets/BundleTable.h"
#include "core/formats/BundleList.h"
#include "core/formats/FormatError.h"
#include "core/formats/Md5Text.h"
#include "core/formats/PackList.h"
#include "core/formats/ResourceNames.h"
#include "core/formats/ZPackWriter.h"
#include "engine/AtomicFile.h"

namespace rfpack {

namespace fs = std::filesystem;
using rf::core::BundleContainer;
using rf::core::BundleInfo;
using rf::core::EPackListKind;
using rf::core::PackLine;
using rf::core::PackList;

namespace {

constexpr const char* MANIFEST = "server.toml";

// Typed access to the parsed manifest, where each error names the file and the key. root points at
// a table owned by Build, so it is valid only while that table lives.
struct Manifest {
    fs::path file;
    const toml::table* root = nullptr;

    // Being noreturn, it lets callers use a value right after the check that would have failed.
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw ManifestError(file.string() + ": " + key + ": " + what);
    }
    void CheckKeys(const toml::table& table, const std::string& where, std::set<std::string> known) const {
        for (auto&& [k, v] : table) {
            std::string key(k.str());
            // An unknown key is an error and not skipped, so a misspelt optional key cannot
            // silently fall back to its default. Nested keys are reported with their place, such
            // as "data[1].dri".
            if (!known.count(key)) Fail(where.empty() ? key : where + "." + key, "unknown key");
        }
    }
    std::string String(const toml::table& t, const std::string& where, const char* key, bool required,
                       const std::string& fallback = "") const {
        const toml::node* node = t.get(key);
        std::string name = where.empty() ? key : where + "." + key;
        if (!node) {
            // Only absence counts as missing. An empty string is returned as it is, so callers
            // that cannot take one must check for it themselves.
            if (required) Fail(name, "missing");
            return fallback;
        }
        if (!node->is_string()) Fail(name, "must be a string");
        return node->value<std::string>().value_or("");
    }
    bool Bool(const toml::table& t, const std::string& where, const char* key) const {
        const toml::node* node = t.get(key);
        // An absent flag is false, while one of another type is an error.
        if (!node) return false;
        if (!node->is_boolean()) Fail(where + "." + key, "must be a boolean");
        return node->value<bool>().value_or(false);
    }
    std::vector<std::string> Strings(const toml::table& t, const std::string& where, const char* key) const {
        std::vector<std::string> out;
        const toml::node* node = t.get(key);
        std::string name = where.empty() ? key : where + "." + key;
        // An absent list and an empty one give the same result. CheckAgainstTable needs to tell
        // them apart and looks for the key itself first.
        if (!node) return out;
        const toml::array* array = node->as_array();
        if (!array) Fail(name, "must be an array of strings");
        for (auto&& e : *array) {
            if (!e.is_string()) Fail(name, "must be an array of strings");
            out.push_back(e.value<std::string>().value_or(""));
        }
        return out;
    }
    // The tables of an array of tables, each with its "key[i]" name.
    std::vector<std::pair<std::string, const toml::table*>> Tables(const char* key) const {
        // The returned pointers lead into root's table, and the names, such as "bundles[0]", count
        // from zero and become the prefix of later error messages.
        std::vector<std::pair<std::string, const toml::table*>> out;
        const toml::node* node = root->get(key);
        if (!node) return out;
        const toml::array* array = node->as_array();
        if (!array) Fail(key, "must be an array of tables ([[" + std::string(key) + "]])");
        for (std::size_t i = 0; i < array->size(); ++i) {
            // as_table gives null for an element of another type, which is reported below with its
            // index.
            const toml::table* t = array->get(i)->as_table();
            std::string name = std::string(key) + "[" + std::to_string(i) + "]";
            if (!t) Fail(name, "must be a table");
            out.emplace_back(name, t);
        }
        return out;
    }
    // A folder of the content, inside it.
    fs::path Folder(const fs::path& content, const std::string& key, const std::string& dir) const {
        // The name is checked before it is joined, because joining an absolute path would replace
        // content altogether.
        if (dir.empty() || !rf::core::ResourceNames::IsSafeName(dir))
            Fail(key, "must be a folder inside CONTENT");
        fs::path p = content / dir;
        std::error_code error;
        // The overload with an error code makes a folder that cannot be examined a manifest error
        // naming the key, not a filesystem exception.
        if (!fs::is_directory(p, error)) Fail(key, "\"" + dir + "\" is not a folder");
        return p;
    }
    void CheckListName(const std::string& key, const std::string& name) const {
        // The name becomes both a folder and the stem of a ".dat" file under ResourcesPacked, so
        // it must be a single path component.
        if (name.empty() || name.find('/') != std::string::npos || !rf::core::ResourceNames::IsSafeName(name))
            Fail(key, "\"" + name + "\" must be a plain file name");
    }
};

std::string Read(const fs::path& p) {
    return rf::engine::ReadFileBytes(p);
}

void Write(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    rf::engine::WriteFileAtomic(p, bytes);
}

// Makes base and every folder below it that names (relative to base, in byte order) sit in, each once.
void MakeFolders(const fs::path& base, const std::vector<std::string>& names) {
    // The folders have to exist before members are queued, since the queue only writes files. The
    // names "a/x", "a/y" and "b/z" lead to "a" and "b". Remembering the last folder skips repeats
    // that stand next to each other, and asking again for one that exists does no harm.
    fs::create_directories(base);
    std::string last;
    for (const std::string& name : names) {
        std::string folder = fs::path(name).parent_path().generic_string();
        // A file directly in base has no parent in its relative name, and base was made above.
        if (folder.empty() || folder == last) continue;
        fs::create_directories(base / folder);
        last = std::move(folder);
    }
}

// Every regular file below folder as a name relative to it ("/" separators), in byte order.
std::vector<std::string> FilesBelow(const Manifest& m, const std::string& key, const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& entry :
         fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink)) {
        // Folders are walked but not listed, so an empty folder leaves no trace in the tree.
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(folder).generic_string();
        // A name the lists cannot carry stops the build and is not left out, so every file of the
        // folder is either served or reported.
        if (name.find('|') != std::string::npos || name.find('\n') != std::string::npos ||
            name.find('\r') != std::string::npos || !rf::core::ResourceNames::IsSafeName(name))
            m.Fail(key,
                   "file name \"" + rf::core::ResourceNames::Printable(name) + "\" cannot go into a list");
        names.push_back(std::move(name));
    }
    // The directory iterator promises no order. Sorting makes the lists the same on every run and
    // puts files of one folder close together for MakeFolders.
    std::sort(names.begin(), names.end());
    return names;
}

std::int32_t Size32(const Manifest& m, const std::string& key, std::size_t size) {
    // The limit is the largest signed 32-bit value, 2147483647, so a file of exactly 2 GiB is
    // already refused. When a handler calls this on a worker, the exception reaches the caller
    // through the queue.
    if (size > 0x7fffffffu) m.Fail(key, "a file is larger than 2 GiB, which the lists cannot carry");
    return static_cast<std::int32_t>(size);
}

// Bundle names in a dependency cycle, "a -> b -> a", or "" when there is none.
std::string DependencyCycle(const std::map<std::string, BundleInfo>& bundles) {
    // A depth-first walk in which a name not yet met has state 0, since the map creates it that
    // way. Meeting a name with state 1 means the current path has come back to itself.
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::function<std::string(const std::string&)> visit = [&](const std::string& name) -> std::string {
        int& s = state[name];
        if (s == 2) return "";
        if (s == 1) {
            std::string chain;
            // The chain starts where the name first stands on the path, so the way into the cycle
            // is left out. With x depending on a, a on b and b on a, the path is x, a, b and the
            // result is "a" -> "b" -> "a".
            auto from = std::find(path.begin(), path.end(), name);
            for (auto it = from; it != path.end(); ++it) chain += "\"" + *it + "\" -> ";
            return chain + "\"" + name + "\"";
        }
        s = 1;
        path.push_back(name);
        // A dependency that is no bundle is passed over here, because Build refuses those before
        // it calls this.
        auto it = bundles.find(name);
        if (it != bundles.end())
            for (const std::string& dependency : it->second.dependencies)
                if (std::string chain = visit(dependency); !chain.empty()) return chain;
        path.pop_back();
        // Marking the name as done keeps a dependency shared by many bundles from being walked
        // again.
        state[name] = 2;
        return "";
    };
    for (const auto& [name, info] : bundles)
        if (std::string chain = visit(name); !chain.empty()) return chain;
    return "";
}

// A server.toml list that must say what the bundle's own table says, in any order.
void CheckAgainstTable(const Manifest& m, const toml::table& t, const std::string& key, const char* field,
                       const std::string& source, const std::vector<std::string>& inBundle) {
    // Leaving the key out accepts the bundle's own table, but an empty list is compared like any
    // other and fails if the bundle holds anything.
    if (!t.get(field)) return;
    std::vector<std::string> listed = m.Strings(t, key, field);
    // For a bundle holding x and y, the list y, x passes, y alone misses x, y, y is a repeat, and
    // x, y, z names something the bundle does not hold.
    std::set<std::string> want(inBundle.begin(), inBundle.end()), have;
    for (const std::string& name : listed) {
        if (!have.insert(name).second) m.Fail(key + "." + field, "\"" + name + "\" is listed twice");
        if (!want.count(name))
            m.Fail(key + "." + field, "\"" + name + "\" is not in the bundle of \"" + source + "\"");
    }
    for (const std::string& name : inBundle)
        if (!have.count(name))
            m.Fail(key + "." + field, "misses \"" + name + "\", which the bundle of \"" + source +
                                          "\" holds (leave the key out to take the bundle's own)");
}

}  // namespace

// The steps depend on their order: bundles must be known before dependencies can be checked, and
// the queue must be finished before any list or package uses what the handlers filled in.
void ServerTree::Build(const fs::path& content, const fs::path& out, unsigned jobs) {
    Manifest m;
    m.file = content / MANIFEST;
    toml::table table;
    try {
        table = toml::parse_file(m.file.string());
    } catch (const toml::parse_error& e) {
        throw ManifestError(m.file.string() + ":" + std::to_string(e.source().begin.line) + ": " +
                            std::string(e.description()));
    }
    // The table is a local of this function and is not changed after this point, so the pointers
    // that Tables hands out stay good to the end.
    m.root = &table;
    m.CheckKeys(table, "",
                {"version", "app_versions", "older", "app_download", "scripts", "data", "images", "bundles",
                 "packages"});
    const std::string version = m.String(table, "", "version", true);
    // The version names the folder under kvr that holds the whole tree, so it has to be a single
    // component and not empty.
    if (version.empty() || version.find('/') != std::string::npos ||
        !rf::core::ResourceNames::IsSafeName(version))
        m.Fail("version", "must be a plain folder name");
    const fs::path kvr = out / "kvr";
    const fs::path root = kvr / version;

    // The version file: older records first, then one per application version served by this tree. It
    // and the download records are written last, so a server never names a version not yet complete.
    nlohmann::json versions = nlohmann::json::array();
    for (auto& [key, t] : m.Tables("older")) {
        m.CheckKeys(*t, key, {"exe", "data"});
        versions.push_back(
            {{"ExeVer", m.String(*t, key, "exe", true)}, {"DataVer", m.String(*t, key, "data", true)}});
    }
    // With version "r7" and the application versions "1.2" and "1.3", two records are added, and
    // both name "r7" as their data version.
    for (const std::string& exe : m.Strings(table, "", "app_versions"))
        versions.push_back({{"ExeVer", exe}, {"DataVer", version}});
    // These records are read now although they are written last, so a mistake in them shows before
    // any file is touched.
    nlohmann::json downloads = nlohmann::json::array();
    for (auto& [key, t] : m.Tables("app_download")) {
        m.CheckKeys(*t, key, {"platform", "url"});
        downloads.push_back(
            {{"Platform", m.String(*t, key, "platform", true)}, {"Url", m.String(*t, key, "url", true)}});
    }

    // Every member of the lists below is read, digested, compressed where it is served compressed, and
    // written on the queue's workers, while this thread goes on through the manifest. The lists keep a
    // line per member in name order, filled in by the member's handler, and are written once every
    // member is out. The records the handlers fill must outlive the queue, so they come first.
    struct MemberList {
        fs::path file;
        EPackListKind kind;
        std::vector<PackLine> lines;
    };
    // A deque keeps its elements in place when it grows at the end. Handlers hold references to
    // lines inside earlier lists while later lists are added, so a vector would not do here.
    std::deque<MemberList> memberLists;
    BundleContainer resources;
    resources.version = version;
    std::map<std::string, std::string> installed;  // bundle name -> its installed bytes
    // Being declared last, the queue is destroyed first, and its destructor joins the workers
    // before the records go away.
    MemberQueue queue(jobs);
    try {
        // Scripts.
        if (const toml::node* node = table.get("scripts")) {
            const toml::table* t = node->as_table();
            if (!t) m.Fail("scripts", "must be a table");
            m.CheckKeys(*t, "scripts", {"dir"});
            fs::path dir = m.Folder(content, "scripts.dir", m.String(*t, "scripts", "dir", true));
            std::vector<std::string> names = FilesBelow(m, "scripts.dir", dir);
            MemberList& list = memberLists.emplace_back(
                MemberList{root / "LuaScripts" / "LuaScripts.dat", EPackListKind::Script, {}});
            // The lines get their final number before any reference is taken, because growing the
            // vector later would move lines that handlers still point to.
            list.lines.resize(names.size());
            MakeFolders(root / "LuaScripts", names);
            for (std::size_t i = 0; i < names.size(); ++i) {
                PackLine& line = list.lines[i];
                line = {PackLine::EStatus::Ok, names[i], "", 0, 0};
                // Each handler writes one line of its own, so no lock is needed. For scripts only
                // the MD5 is filled in and the sizes stay 0.
                queue.AddFile(dir / names[i], root / "LuaScripts" / names[i], MemberQueue::ECoding::Plain,
                              true, [&line](const MemberQueue::Served& served) { line.md5 = served.md5; });
            }
        }

        // Data and image lists; the image members are served as LZ4 streams.
        std::set<std::string> listNames;
        // The set of list names is shared by both kinds, because data and image lists alike are
        // written under ResourcesPacked and would overwrite each other there.
        for (const char* kind : {"data", "images"}) {
            const bool images = std::string(kind) == "images";
            for (auto& [key, t] : m.Tables(kind)) {
                m.CheckKeys(*t, key, {"list", "dir"});
                std::string listName = m.String(*t, key, "list", true);
                m.CheckListName(key + ".list", listName);
                if (!listNames.insert(listName).second)
                    m.Fail(key + ".list", "\"" + listName + "\" is listed twice");
                fs::path dir = m.Folder(content, key + ".dir", m.String(*t, key, "dir", true));
                std::vector<std::string> files = FilesBelow(m, key + ".dir", dir);
                MemberList& list =
                    memberLists.emplace_back(MemberList{root / "ResourcesPacked" / (listName + ".dat"),
                                                        images ? EPackListKind::Image : EPackListKind::Data,
                                                        {}});
                list.lines.resize(files.size());
                MakeFolders(root / "ResourcesPacked" / listName, files);
                for (std::size_t i = 0; i < files.size(); ++i) {
                    // For the list "ui" and the file "icons/a.png" the line says "ui/icons/a.png".
                    // An image is served under that name with ".lz4" added, but the line keeps the
                    // plain name.
                    std::string name = listName + "/" + files[i];
                    PackLine& line = list.lines[i];
                    line = {PackLine::EStatus::Ok, name, "", 0, 0};
                    fs::path served = root / "ResourcesPacked" / (images ? name + ".lz4" : name);
                    // The handler may run after this loop has moved on, so key is captured by
                    // copy. The manifest and the line outlive the queue and are captured by
                    // reference.
                    queue.AddFile(dir / files[i], std::move(served),
                                  images ? MemberQueue::ECoding::Lz4 : MemberQueue::ECoding::Plain, true,
                                  [&m, key, images, &line](const MemberQueue::Served& s) {
                                      line.md5 = s.md5;
                                      // size is that of the raw file and packedSize that of the
                                      // LZ4 stream. For data lists packedSize stays 0.
                                      line.size = Size32(m, key, s.rawSize);
                                      if (images) line.packedSize = Size32(m, key, s.bytes.size());
                                  });
                }
            }
        }

        // Bundles, each built from its manifest or taken as its installed file, with its assets and
        // dependencies read from its own table; served as LZ4 streams.
        bool bundleFolder = false;
        for (auto& [key, t] : m.Tables("bundles")) {
            m.CheckKeys(*t, key, {"name", "file", "manifest", "assets", "dependencies", "late"});
            BundleInfo info;
            info.name = m.String(*t, key, "name", true);
            // "ResourceList" is reserved because the list of bundles takes that name, both as a
            // file in the served folder and as a member of each package.
            if (!rf::core::ResourceNames::IsSafeMemberName(info.name) || info.name == "ResourceList")
                m.Fail(key + ".name", "\"" + info.name + "\" must be a plain file name");
            if (resources.bundles.count(info.name))
                m.Fail(key + ".name", "\"" + info.name + "\" is listed twice");
            const bool fromManifest = t->get("manifest") != nullptr;
            // The two sides are equal when both keys are given or neither is, so exactly one of
            // them gets through.
            if (fromManifest == (t->get("file") != nullptr))
                m.Fail(key, "give either \"file\" (a built bundle) or \"manifest\" (a bundle manifest)");
            const std::string sourceKey = key + (fromManifest ? ".manifest" : ".file");
            std::string source = m.String(*t, key, fromManifest ? "manifest" : "file", true);
            std::error_code error;
            if (!rf::core::ResourceNames::IsSafeName(source))
                m.Fail(sourceKey, "must be a file inside CONTENT");
            if (!fs::is_regular_file(content / source, error))
                m.Fail(sourceKey, "\"" + source + "\" is not a file");
            std::string bytes;
            if (fromManifest) {
                rf::core::BundleWriter writer = BundleManifest::Load(content / source);
                try {
                    writer.Finish([&bytes](const std::uint8_t* d, std::size_t n) {
                        bytes.append(reinterpret_cast<const char*>(d), n);
                    });
                } catch (const rf::core::FormatError& e) {
                    m.Fail(sourceKey, "\"" + source + "\" does not build: " + e.what());
                }
            } else {
                bytes = Read(content / source);
            }
            rf::core::BundleTable bundleTable;
            try {
                // A bundle built just above is parsed back as well, so assets and dependencies
                // come from the finished bytes whichever way the bundle was given.
                bundleTable = rf::core::BundleTable::Parse(
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            } catch (const rf::core::FormatError& e) {
                m.Fail(sourceKey, "\"" + source + "\" is not a bundle: " + e.what());
            }
            for (const auto& asset : bundleTable.assets) info.assets.push_back(asset.path);
            info.dependencies = bundleTable.dependencies;
            CheckAgainstTable(m, *t, key, "assets", source, info.assets);
            CheckAgainstTable(m, *t, key, "dependencies", source, info.dependencies);
            info.path = info.name;
            info.late = m.Bool(*t, key, "late");
            // The name is copied first because info is moved from two lines further down.
            const std::string name = info.name;
            BundleInfo& listed = resources.bundles[name];
            // The record is complete except for checksum and size before the member is queued.
            // Assigning it afterwards could wipe out what the handler has already written.
            listed = std::move(info);
            // The map's nodes stay where they are, so the queue may read the bytes and the handler
            // fill in the record while later bundles are added.
            const std::string& kept = installed[name] = std::move(bytes);
            // The folder is made once, before the first bundle is queued.
            if (!bundleFolder) fs::create_directories(root / "Android" / "Resources");
            bundleFolder = true;
            // No MD5 is asked for, as the handler records a checksum. Both the checksum and the
            // size describe the compressed stream that is served, not the installed bytes.
            queue.AddBytes(kept, root / "Android" / "Resources" / (name + ".abpak"),
                           MemberQueue::ECoding::Lz4, false, [&listed](const MemberQueue::Served& served) {
                               listed.crc = BundleContainer::CrcOf(served.bytes);
                               listed.size = static_cast<std::int64_t>(served.bytes.size());
                           });
        }
        // This waits until all bundles are known, so a bundle may depend on one that comes later
        // in the manifest. Handlers may still be running, but they write only crc and size, which
        // are not read here.
        for (auto& [name, info] : resources.bundles)
            for (const std::string& dependency : info.dependencies)
                if (!resources.bundles.count(dependency))
                    m.Fail("bundles",
                           "\"" + name + "\" depends on \"" + dependency + "\", which is not a bundle");
        if (std::string cycle = DependencyCycle(resources.bundles); !cycle.empty())
            m.Fail("bundles", "the dependencies go round in a cycle: " + cycle);
        // This stands inside the try block, and if it throws, the Finish in the handler below
        // throws the same failure again.
        queue.Finish();
    } catch (...) {
        // A member added before this point that failed came first, and its failure is the one told.
        queue.Finish();
        // Reached when the queue holds no failure of its own, so the error arose on this thread.
        // With one job that includes a member's own failure, because Add has already thrown it
        // here.
        throw;
    }
    // Every handler has run by now, so the lines can be read without a lock and are complete.
    for (const MemberList& list : memberLists) Write(list.file, PackList::Format(list.lines, list.kind));
    Write(root / "Android" / "Resources" / "ResourceList.dat", resources.Write(false));

    // Packages.
    BundleContainer basePackages, patchPackages;
    basePackages.version = patchPackages.version = version;
    for (auto& [key, t] : m.Tables("packages")) {
        m.CheckKeys(*t, key, {"name", "kind", "bundles", "files"});
        std::string name = m.String(*t, key, "name", true);
        if (!rf::core::ResourceNames::IsSafeMemberName(name))
            m.Fail(key + ".name", "must be a plain file name");
        std::string kind = m.String(*t, key, "kind", false, "base");
        if (kind != "base" && kind != "patch") m.Fail(key + ".kind", "must be \"base\" or \"patch\"");
        BundleContainer& list = kind == "base" ? basePackages : patchPackages;
        if (list.bundles.count(name)) m.Fail(key + ".name", "\"" + name + "\" is listed twice");
        rf::core::ZPackWriter writer;
        BundleContainer carried;
        carried.version = version;
        // Holds the names taken within one archive. It starts with the list that is always the
        // first member, so no bundle or file can take that name.
        std::set<std::string> members{"ResourceList"};
        for (const std::string& bundle : m.Strings(*t, key, "bundles")) {
            auto it = resources.bundles.find(bundle);
            if (it == resources.bundles.end()) m.Fail(key + ".bundles", "\"" + bundle + "\" is not a bundle");
            if (!members.insert(bundle).second)
                m.Fail(key + ".bundles", "\"" + bundle + "\" is carried twice");
            // The record is copied with the checksum and size its handler filled in, which is one
            // reason why packages come after Finish.
            carried.bundles[bundle] = it->second;
        }
        std::string listText = carried.Write(true);
        writer.Add("ResourceList",
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(listText.data()),
                                                 listText.size()));
        // The bundles go in by name, in the order of the map, whatever order the manifest gives.
        for (auto& [bundle, info] : carried.bundles) {
            // The archive carries the installed bytes, not the LZ4 stream served for the same
            // bundle. An entry always exists, since each listed bundle left its bytes there.
            const std::string& bytes = installed[bundle];
            writer.Add(bundle, std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        }
        for (const std::string& file : m.Strings(*t, key, "files")) {
            std::error_code error;
            if (!rf::core::ResourceNames::IsSafeName(file) || !fs::is_regular_file(content / file, error))
                m.Fail(key + ".files", "\"" + file + "\" is not a file inside CONTENT");
            // Only the last part of the path is kept, so "a/x.bin" and "b/x.bin" would both become
            // "x.bin", and the second is refused below.
            std::string member = fs::path(file).filename().string();
            if (!members.insert(member).second)
                m.Fail(key + ".files", "two members named \"" + member + "\"");
            std::string bytes = Read(content / file);
            writer.Add(member, std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        }
        // The archive is gathered in memory because its checksum and size go into the package
        // list.
        std::string archive;
        try {
            writer.Finish([&archive](const std::uint8_t* data, std::size_t size) {
                archive.append(reinterpret_cast<const char*>(data), size);
            });
        } catch (const std::exception& e) {
            m.Fail(key, std::string("the archive cannot be written: ") + e.what());
        }
        Write(root / "Android" / "BasePackage" / (name + ".zfp"), archive);
        BundleInfo info;
        info.name = info.path = name;
        info.crc = BundleContainer::CrcOf(archive);
        info.size = static_cast<std::int64_t>(archive.size());
        list.bundles[name] = std::move(info);
    }
    // Both package lists are written even when the manifest has no packages.
    Write(root / "Android" / "BasePackage" / "BasePackageList.dat", basePackages.Write(false));
    Write(root / "Android" / "PatchData" / "PatchDataList.dat", patchPackages.Write(false));
    // If anything above throws, these two files stay as an earlier run left them, and a server
    // goes on naming the versions it named before.
    Write(kvr / "APP_DownloadPath.dat", downloads.dump(2) + "\n");
    Write(kvr / "ResourcePath_ANDROID.dat", versions.dump(2) + "\n");
}

// Only registers the verb. Parsing stores the work in action, and nothing is built until the
// caller runs it.
void AddServerTreeVerb(CLI::App& app, Action& action) {
    struct Args {
        std::string content, out;
        unsigned jobs = 0;
    };
    // The options live in a shared object because the callback and the action run after this
    // function has returned. Each of them holds its own share.
    auto args = std::make_shared<Args>();
    auto* verb = app.add_subcommand(
        "server-tree",
        "Turn the content folder CONTENT (described by CONTENT/server.toml) into a download-server tree "
        "under OUT/kvr/. Exit status: 0 done, 1 an I/O failure, 2 a usage or manifest error");
    verb->add_option("CONTENT", args->content, "content folder holding server.toml")->required();
    verb->add_option("OUT", args->out, "output folder; the tree goes to OUT/kvr/")->required();
    verb->add_option("-j,--jobs", args->jobs,
                     "threads compressing the image members and bundles (default 0: one per core); the "
                     "tree is the same for any number")
        ->check(CLI::Range(0u, 1024u));
    // action is captured by reference, so the caller's object must still exist when the command
    // line is parsed.
    verb->callback([&action, args] {
        action = [args] {
            try {
                ServerTree::Build(args->content, args->out, args->jobs);
                // A ManifestError thrown by a handler on a worker ends up here too, as the queue
                // throws it again on this thread with its type kept.
                return 0;
            } catch (const ManifestError& e) {
                std::cerr << "rfpack: " << e.what() << "\n";
                return 2;
            } catch (const std::exception& e) {
                std::cerr << "rfpack: server-tree: " << e.what() << "\n";
                return 1;
            }
        };
    });
}

}  // namespace rfpack
