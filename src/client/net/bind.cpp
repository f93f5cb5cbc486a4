#include "client/net/bind.h"

#include <optional>

#include "client/bridge/TextEncoding.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/context/ClientSettings.h"
#include "client/net/DataBuffer.h"
#include "client/net/DisType.h"
#include "client/net/NetworkManager.h"
#include "client/net/Protocal.h"
#include "script/ByteArray.h"
#include "script/BytesArg.h"
#include "script/Class.h"
#include "script/VarArgs.h"

namespace rf {

using script::BytesArg;
using script::Class;

void RegisterNetBindings(script::State& state) {
    Class<NetworkManager>(state, "NetworkManager")
        .Base<engine::Behaviour>()
        .Method<&NetworkManager::OnInit>("OnInit")
        .Method<&NetworkManager::Unload>("Unload")
        // Network.<name>(...) in the scripts, with the caller's arguments; nil when nothing answered.
        .Method("CallMethod",
                [](NetworkManager&, std::string_view name, script::VarArgs args) {
                    auto results = Util::CallMethod("Network", name, args);
                    return results ? std::move(*results) : script::ValueList();
                })
        .Method("AddEvent",
                [](NetworkManager&, int code, std::optional<BytesArg> data) {
                    NetworkManager::AddEvent(code, data ? std::string(data->View()) : std::string());
                })
        .Method<&NetworkManager::Connect>("Connect")
        .Method<&NetworkManager::Disconnect>("Disconnect")
        .Method("Send", [](NetworkManager& m, BytesArg body) { m.Send(body.Span()); });

    Class<>(state, "Protocal")
        .Constant("Connect", Protocal::Connect)
        .Constant("Exception", Protocal::Exception)
        .Constant("Disconnect", Protocal::Disconnect)
        .Constant("Message", Protocal::Message)
        .Constant("Internet", Protocal::Internet);
    state.Enum<DisType>("DisType", {{"Exception", DisType::Exception}, {"Disconnect", DisType::Disconnect}});

    Class<DataBuffer>(state, "DataBuffer")
        .Function("New", [] { return std::make_shared<DataBuffer>(); })
        .Function("New",
                  [](std::optional<BytesArg> bytes) {
                      return bytes ? std::make_shared<DataBuffer>(bytes->Span())
                                   : std::make_shared<DataBuffer>();
                  })
        .Function("New", [](std::string fileName,
                            bool write) { return std::make_shared<DataBuffer>(fileName, write); })
        .StaticProperty<&DataBuffer::BIG5Encoding>("BIG5Encoding")
        .StaticProperty<&DataBuffer::UnicodeEncoding>("UnicodeEncoding")
        .Property<&DataBuffer::length>("length")
        .Method<&DataBuffer::WriteBoolean>("WriteBoolean")
        .Method<&DataBuffer::WriteByte>("WriteByte")
        .Method<&DataBuffer::WriteUInt16>("WriteUInt16")
        .Method<&DataBuffer::WriteUInt32>("WriteUInt32")
        .Method<&DataBuffer::WriteInt32>("WriteInt32")
        .Method<&DataBuffer::WriteInt64>("WriteInt64")
        .Method<&DataBuffer::WriteFloat>("WriteFloat")
        .Method<&DataBuffer::WriteDouble>("WriteDouble")
        .Method<&DataBuffer::WriteString>("WriteString")
        .Method("WriteBytes", [](DataBuffer& b, BytesArg bytes) { b.WriteBytes(bytes.Span()); })
        .Method("WriteBuffer", [](DataBuffer& b, BytesArg bytes) { b.WriteBuffer(bytes.Span()); })
        .Method<&DataBuffer::ReadBoolean>("ReadBoolean")
        .Method<&DataBuffer::ReadByte>("ReadByte")
        .Method<&DataBuffer::ReadUInt16>("ReadUInt16")
        .Method<&DataBuffer::ReadUInt32>("ReadUInt32")
        .Method<&DataBuffer::ReadInt32>("ReadInt32")
        .Method<&DataBuffer::ReadInt64>("ReadInt64")
        .Method<&DataBuffer::ReadFloat>("ReadFloat")
        .Method<&DataBuffer::ReadDouble>("ReadDouble")
        .Method<&DataBuffer::ReadString>("ReadString")
        .Method<&DataBuffer::ReadBytes>("ReadBytes")
        .Method("ReadBuffer", [](DataBuffer& b) { return BytesArg(b.ReadBuffer()); })
        .Method<&DataBuffer::Seek>("Seek")
        .Method<&DataBuffer::ToBytes>("ToBytes")
        .Method<&DataBuffer::Flush>("Flush")
        .Method<&DataBuffer::Clear>("Clear")
        .Method<&DataBuffer::Close>("Close");
}

void StartNet(engine::Engine&, const ClientSettings& settings) {
    auto& run = ClientContext::Current().Get<NetworkManager::RunState>();
    run.xorKey = static_cast<std::uint8_t>(settings.xorKey);
    run.maxFrame = settings.maxFrame;
}

}  // namespace rf
