#pragma once
// The message types a script state has loaded: the files of every FileDescriptorSet given to
// pb.load, built into one descriptor pool, and the factory of dynamic messages over it. A load is all
// or nothing: the new files are built together with the ones already loaded into a fresh pool, which
// replaces the old one only when every file built. A file loaded again under the same name replaces
// the earlier one, so a script can reload its protocol.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rf::script {

class PbPool {
  public:
    PbPool();
    ~PbPool();
    PbPool(const PbPool&) = delete;
    PbPool& operator=(const PbPool&) = delete;

    // Adds the files of a serialized FileDescriptorSet. False, with the reason, when the bytes are not
    // one or a file does not build (a missing import, a duplicate name, a bad reference).
    bool Load(std::span<const std::uint8_t> bytes, std::string& error);
    // Forgets every loaded file.
    void Clear();

    // The message type by full name ("pkg.Msg", a leading "." allowed), or null.
    const google::protobuf::Descriptor* Find(std::string_view name) const;
    // Same, throwing PbError naming the type and the operation when it is unknown.
    const google::protobuf::Descriptor* Require(std::string_view name, const char* operation) const;
    // A new empty message of the type.
    std::unique_ptr<google::protobuf::Message> New(const google::protobuf::Descriptor* type);

  private:
    std::vector<google::protobuf::FileDescriptorProto> files_;
    std::unique_ptr<google::protobuf::DescriptorPool> pool_;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> factory_;
};

}  // namespace rf::script
