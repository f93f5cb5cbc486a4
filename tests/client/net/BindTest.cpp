// The network manager's face as scripts call it.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "client/net/NetworkManager.h"
#include "client/net/bind.h"
#include "engine/GameObject.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Checks from Lua what the NetworkManager binding exposes: three callable methods, the behaviour
// properties enabled and gameObject, and a typed argument error. The test pushes the component
// through script::Stack and names it "net", the global both later chunks use.
class NetFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterNetBindings});
    }
};

TEST_F(NetFace, TheManagerIsABehaviourWithItsCalls) {
    auto* holder = engine::GameObject::Create("Net");
    auto* net = holder->AddComponent<NetworkManager>();
    script::Stack<NetworkManager*>::Push(state->Raw(), net);
    lua_setglobal(state->Raw(), "net");
    Run(R"(
        for _, name in ipairs({"OnInit", "Unload", "CallMethod"}) do
            assert(type(net[name]) == "function", name)
        end
        assert(net.enabled == true and net.gameObject.name == "Net")
        -- Without a script engine manager nothing answers.
        assert(net:CallMethod("Start", 1, 2) == nil)
    )");
    // Calling with no arguments must raise an error that names the method and the argument's
    // position, not quietly return nil.
    EXPECT_NE(ErrorOf("net:CallMethod()").find("bad argument #1 to 'NetworkManager:CallMethod'"),
              std::string::npos)
        << ErrorOf("net:CallMethod()");
}

}  // namespace
}  // namespace rf
