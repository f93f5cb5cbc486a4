/*
 * Keeps the loaded file descriptors together with a pool built from them and a factory that makes
 * messages over that pool. Load and Clear replace pool and factory as a pair, while Find, Require
 * and New work on the current pair. Descriptors and messages obtained earlier belong to the old
 * pair and must not be used after a replacement.
 */
#include "script/pb/PbPool.h"

#include "script/pb/PbError.h"

namespace rf::script {
namespace {

namespace gp = google::protobuf;

// Gathers the errors of a build into one line, joined by "; ", each led by its file and, when
// there is one, the element.
class Collector : public gp::DescriptorPool::ErrorCollector {
  public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

}  // namespace

PbPool::PbPool() : pool_(std::make_unique<gp::DescriptorPool>()) {
    factory_ = std::make_unique<gp::DynamicMessageFactory>(pool_.get());
}

PbPool::~PbPool() {
    // Messages made by the factory refer to the pool's descriptors: the factory goes first.
    factory_.reset();
    pool_.reset();
}

bool PbPool::Load(std::span<const std::uint8_t> bytes, std::string& error) {
    gp::FileDescriptorSet set;
    if (!set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        error = "not a serialized FileDescriptorSet";
        return false;
    }
    std::vector<gp::FileDescriptorProto> files;
    // Carries over the loaded files whose names do not appear in the new set.
    for (const auto& old : files_) {
        bool replaced = false;
        for (const auto& f : set.file()) replaced = replaced || f.name() == old.name();
        if (!replaced) files.push_back(old);
    }
    for (const auto& f : set.file()) files.push_back(f);

    // Everything up to the last build works on locals, so a failed load leaves the current types
    // usable.
    auto pool = std::make_unique<gp::DescriptorPool>();
    Collector errors;
    for (const auto& f : files) {
        if (!pool->BuildFileCollectingErrors(f, &errors)) {
            error = errors.text.empty() ? f.name() + ": does not build" : errors.text;
            return false;
        }
    }
    // The factory refers to the old pool, so it goes before the assignment destroys that pool.
    factory_.reset();
    pool_ = std::move(pool);
    factory_ = std::make_unique<gp::DynamicMessageFactory>(pool_.get());
    files_ = std::move(files);
    return true;
}

void PbPool::Clear() {
    factory_.reset();
    files_.clear();
    pool_ = std::make_unique<gp::DescriptorPool>();
    factory_ = std::make_unique<gp::DynamicMessageFactory>(pool_.get());
}

const gp::Descriptor* PbPool::Find(std::string_view name) const {
    // The empty test guards front(), which is undefined on an empty view.
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return pool_->FindMessageTypeByName(std::string(name));
}

const gp::Descriptor* PbPool::Require(std::string_view name, const char* operation) const {
    const gp::Descriptor* d = Find(name);
    if (!d) throw PbError(std::string(operation) + ": unknown message type '" + std::string(name) + "'");
    return d;
}

// The prototype stays with the factory; the caller owns the new message and must destroy it before
// the factory is replaced.
std::unique_ptr<gp::Message> PbPool::New(const gp::Descriptor* type) {
    return std::unique_ptr<gp::Message>(factory_->GetPrototype(type)->New());
}

}  // namespace rf::script
