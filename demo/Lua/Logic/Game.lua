-- Demo game: logs through the host, builds a small scene and plays a TweenPack sequence on it.
Game = {}

local cube
local elapsed = 0
local nextReport = 1

function Game.Start()
    Util.Log("Demo: Game.Start, version " .. LuaHelper.GetVersion() .. ", frame rate " .. AppConst.GameFrameRate)
    Util.Log("Demo: persistent data folder " .. MvResourceManager.GetResourceLocalPath(""))
    Util.Log("Demo: md5(abc) = " .. Util.md5("abc"))
    TweenPack.Init()
    require("Logic.AssetDemo").Start()

    -- The data and picture packs the demo's server lists.
    MvResourceManager.UpdateDataPacked(false, { "Data.dat" })
    MvResourceManager.UpdateImagePack(false, { "Jma.dat" })
    coroutine.start(function()
        -- The picture queue resets its counters when it has unpacked everything it fetched.
        while not (MvResourceManager.dataDownloadDone and MvResourceManager.checkImageDone
                   and MvResourceManager.imageTotalDownloadSize == 0
                   and MvResourceManager.imageTotalDecompressCount == 0) do
            coroutine.step(1)
        end
        Util.Log("Demo: data and pictures up to date")
    end)

    cube = GameObject.New("DemoCube")
    cube.transform.localPosition = Vector3.New(0, 0, 0)

    local seq = TweenPack.GetEmptySequence()
    TweenPack.DoMove(seq, cube.transform, 3, 0, 0, 1.0, ETweenAddKind.Append)
    TweenPack.DoRotate(seq, cube.transform, 0, 450, 0, 1.0, ETweenAddKind.Join)
    TweenPack.DoCountingTime(seq, 0.5, 1, ETweenAddKind.Append)
    TweenPack.DoMove(seq, cube.transform, 3, 2, 0, 0.5, ETweenAddKind.Append)
    seq:OnComplete(function()
        local p = cube.transform.position
        Util.Log(string.format("Demo: sequence complete, cube at (%.1f, %.1f, %.1f)", p.x, p.y, p.z))
    end)
    seq:Play()

    coroutine.start(function()
        coroutine.wait(0.5)
        Util.TLog("Demo", "half a second of game time has passed")
        coroutine.step(3)
        Util.TLog("Demo", "and three more frames")
    end)
end

function Game.Update()
    elapsed = elapsed + Time.deltaTime
    if elapsed >= nextReport then
        local p = cube.transform.position
        Util.Log(string.format("Demo: %d s, cube at (%.2f, %.2f, %.2f)", nextReport, p.x, p.y, p.z))
        nextReport = nextReport + 1
    end
end

function Game.OnApplicationQuit()
    Util.Log("Demo: quitting after " .. string.format("%.1f", elapsed) .. " s")
end
