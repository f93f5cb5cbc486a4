/*
 * Translates a renderer's material list to and from scene JSON, leaving each texture to the
 * texture field's codec. Both directions keep a null entry for an empty slot, so positions in the
 * list survive a round trip. Reading is strict and stops at the first problem.
 */
#pragma once
// Material lists in scene files: [{"name": "Glow", "texture": {"asset": key}}, ...], the texture
// optional (a built-in resource, as texture fields are). Materials are made per file load.
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/Material.h"
#include "engine/scenes/AssetFields.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

template <>
struct FieldCodec<std::vector<std::shared_ptr<Material>>> {
    static constexpr const char* TYPE = "material list";
    static void Write(const std::vector<std::shared_ptr<Material>>& v, nlohmann::json& out,
                      const FieldWriteContext& ctx) {
        out = nlohmann::json::array();
        for (const auto& material : v) {
            // A destroyed material is written like an empty slot, as its handle may outlive it.
            // Skipping it instead would shift the later materials down.
            if (!material || !material->IsAlive()) {
                out.push_back(nullptr);
                continue;
            }
            nlohmann::json entry = {{"name", material->name()}};
            // Indexing with "texture" creates the key, and the texture codec fills it in place,
            // even for a material that has no texture.
            FieldCodec<std::shared_ptr<Texture>>::Write(material->mainTexture(), entry["texture"], ctx);
            out.push_back(std::move(entry));
        }
    }
    static bool Read(const nlohmann::json& in, std::vector<std::shared_ptr<Material>>& v,
                     FieldReadContext& ctx) {
        if (!in.is_array()) return ctx.Fail(WrongType("an array of materials", in));
        // Collected apart from v, so a failure halfway through leaves the caller's list as it was.
        std::vector<std::shared_ptr<Material>> out;
        for (const nlohmann::json& entry : in) {
            if (entry.is_null()) {
                out.push_back(nullptr);
                continue;
            }
            if (!entry.is_object()) return ctx.Fail(WrongType("a material {\"name\", \"texture\"}", entry));
            auto name = entry.find("name");
            if (name == entry.end() || !name->is_string())
                return ctx.Fail("a material needs a \"name\" string");
            // Unknown keys are refused, so a misspelt "texture" is reported rather than read as a
            // material without one.
            for (auto it = entry.begin(); it != entry.end(); ++it)
                if (it.key() != "name" && it.key() != "texture")
                    return ctx.Fail("a material has no \"" + it.key() + "\"");
            // Stays null when the key is absent.
            std::shared_ptr<Texture> texture;
            if (auto t = entry.find("texture"); t != entry.end())
                if (!FieldCodec<std::shared_ptr<Texture>>::Read(*t, texture, ctx)) return false;
            out.push_back(std::make_shared<Material>(name->get<std::string>(), std::move(texture)));
        }
        v = std::move(out);
        return true;
    }
};

}  // namespace rf::engine
