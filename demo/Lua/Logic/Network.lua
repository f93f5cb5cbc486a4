-- Demo network script: no server in the demo, so it only reports its start.
Network = {}

function Network.Start()
    Util.Log("Demo: Network.Start (reachable: " .. tostring(Util.NetAvailable) .. ")")
end

function Network.OnSocket(code, data)
    Util.Log("Demo: socket event " .. tostring(code))
end

function Network.Unload()
    Util.Log("Demo: Network.Unload")
end
