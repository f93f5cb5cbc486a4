-- Demo of the asset service: a panel prefab from a bundle of the demo's server, a sprite through
-- MvAtlasManager, and an effect through MvParticleManager when the host has one.
local AssetDemo = {}

local function Describe(asset)
    if asset == nil then return "nothing" end
    return asset.name .. " (" .. tostring(asset) .. ")"
end

function AssetDemo.Start()
    coroutine.start(function()
        -- The bundles and base packages the server lists, installed (a second call waits for a run
        -- already under way). Bundles the list names but the run left on the server are fetched when
        -- first asked for, and not saved.
        MvResourceManager.LoadAllAssets()
        while not MvResourceManager.loaded do
            if MvResourceManager.state ~= 0 then
                Util.LogError("Demo: the bundle update failed, state " .. tostring(MvResourceManager.state))
                return
            end
            coroutine.step(1)
        end
        Util.Log("Demo: bundles installed")

        MvResourceManager.Load("Panel_Main", "UI", function(name, asset)
            Util.Log("Demo: MvResourceManager.Load gave " .. name .. " = " .. Describe(asset))
        end)

        MvAtlasManager.Initialize()
        while not MvAtlasManager.initialized do coroutine.step(1) end
        local sprite = MvAtlasManager.Get("Main", "Main_ok")
        if sprite ~= nil then
            local t = sprite.texture
            Util.Log("Demo: MvAtlasManager.Get(\"Main\", \"Main_ok\") = " .. Describe(sprite) .. " on a " ..
                     t.width .. "x" .. t.height .. " texture")
        else
            Util.LogError("Demo: MvAtlasManager has no sprite Main/Main_ok")
        end

        if MvParticleManager ~= nil then
            -- Effect 7 ("Particle_00007") of the late "effects" bundle, which depends on ui_main.
            MvParticleManager.Load(7, function(name, template)
                Util.Log("Demo: MvParticleManager.Load(7) gave " .. name .. " = " .. Describe(template))
                if template == nil then return end
                MvParticleManager.PlayLoop(7, nil)
                Util.Log("Demo: effect 7 playing")
                coroutine.start(function()
                    coroutine.wait(0.5)
                    MvParticleManager.Stop(7)
                    Util.Log("Demo: effect 7 stopped")
                end)
            end)
        else
            Util.LogWarning("Demo: this host has no MvParticleManager yet")
        end
    end)
end

return AssetDemo
