// The engine's web requests as the scripts see them: WebRequest.Get / Post / PostRaw make a request,
// Send() starts it, coroutine.www(request) waits for it, and the response is read from its fields.
#include <utility>
#include <vector>

#include "client/faces/bind.h"
#include "engine/WebRequest.h"
#include "script/ByteArray.h"
#include "script/Class.h"
#include "script/Lua.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using engine::WebRequest;
using script::Class;

namespace {

std::shared_ptr<WebRequest> Get(std::string url) {
    return WebRequest::Get(std::move(url));
}

// The form fields are a table of names to values; values that are not strings are sent as their text.
std::shared_ptr<WebRequest> Post(std::string url, script::VarArgs rest) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Without a table as the first extra argument, the field list stays empty and the request is
    // still made.
    if (rest.Count() > 0 && rest.Type(0) == LUA_TTABLE) {
        lua_State* L = rest.Thread();
        // The index is used again after more values are pushed, so it must count from the bottom
        // of the stack.
        int table = rest.Index(0);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            // lua_tolstring turns a number into a string in place, and lua_next needs the key it
            // returned unchanged, so the conversion works on a copy. Without it, walking a table
            // such as {10, 20} could break.
            lua_pushvalue(L, -2);
            std::size_t nameLength = 0, valueLength = 0;
            // The stack now ends with key, value, key copy, so -1 is the copy and -2 the value.
            const char* name = lua_tolstring(L, -1, &nameLength);
            const char* value = lua_tolstring(L, -2, &valueLength);
            // A boolean or a nested table gives null here, and its pair is left out. The explicit
            // lengths keep zero bytes inside names and values.
            if (name && value)
                fields.emplace_back(std::string(name, nameLength), std::string(value, valueLength));
            // Removes the copy and the value but leaves the original key, from which lua_next
            // finds the next pair. The last lua_next removes that key itself, so the stack ends as
            // it began.
            lua_pop(L, 2);
        }
    }
    return WebRequest::Post(std::move(url), std::move(fields));
}

std::shared_ptr<WebRequest> PostRaw(std::string url, std::string body, std::string contentType) {
    return WebRequest::PostRaw(std::move(url), std::move(body), std::move(contentType));
}

void Send(WebRequest& request) {
    request.Send();
}
bool IsDone(const WebRequest& request) {
    return request.IsDone();
}
double ResponseCode(const WebRequest& request) {
    return static_cast<double>(request.responseCode());
}
std::string Error(const WebRequest& request) {
    return request.error();
}
std::string Text(const WebRequest& request) {
    return request.body();
}
std::shared_ptr<script::ByteArray> Bytes(const WebRequest& request) {
    return script::ByteArray::FromString(request.body());
}
std::string Url(const WebRequest& request) {
    return request.url();
}
float Progress(const WebRequest& request) {
    return request.Progress();
}
void SetRequestHeader(WebRequest& request, std::string name, std::string value) {
    request.SetRequestHeader(std::move(name), std::move(value));
}

}  // namespace

// Functions that make a request are registered with Function; those that take an existing one use
// Method or Property. The properties get a getter and no setter here.
void faces::RegisterWeb(script::State& state) {
    Class<WebRequest>(state, "WebRequest")
        .Function<&Get>("Get")
        .Function<&Post>("Post")
        .Function<&PostRaw>("PostRaw")
        .Method<&Send>("Send")
        .Method<&WebRequest::Dispose>("Dispose")
        .Method<&WebRequest::GetResponseHeader>("GetResponseHeader")
        .Method<&SetRequestHeader>("SetRequestHeader")
        .Property<&IsDone>("isDone")
        .Property<&ResponseCode>("responseCode")
        .Property<&Error>("error")
        .Property<&Text>("text")
        .Property<&Bytes>("bytes")
        .Property<&Url>("url")
        .Property<&Progress>("progress");
}

}  // namespace rf
