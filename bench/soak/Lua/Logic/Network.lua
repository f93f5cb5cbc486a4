-- Soak client: sends frames of 16 to 100 random bytes at RATE a second for SECONDS (both from
-- GameServer.txt: "HOST PORT RATE SECONDS"), checks the echoes with an Adler-32 of the bodies, drains
-- for up to 5 s, asks the server for its own count and checksum ("!stats"), then logs one result line
-- and quits.
Network = {}

local host, port, rate, seconds
local net
local started, total, drainUntil, statsAsked, statsUntil
local sent, received, bytes = 0, 0, 0
local sa, sb, ra, rb = 1, 0, 1, 0
local serverCount, serverAdler
local done = false

local function adler(a, b, s)
    for i = 1, #s do
        a = (a + s:byte(i)) % 65521
        b = (b + a) % 65521
    end
    return a, b
end

function Network.Start()
    local f = assert(io.open(MvResourceManager.GetResourceLocalPath("GameServer.txt")))
    local text = f:read("*a")
    f:close()
    host, port, rate, seconds = text:match("(%S+)%s+(%d+)%s+(%d+)%s+([%d.]+)")
    rate, seconds = tonumber(rate), tonumber(seconds)
    math.randomseed(7)
    net = LuaHelper.GetNetManager()
    net:Connect(host, tonumber(port))
end

local chars = {}
local function body()
    local n = math.random(16, 100)
    -- Never a leading "!": that is how the server's control bodies start.
    chars[1] = string.char(math.random(34, 255))
    for i = 2, n do chars[i] = string.char(math.random(0, 255)) end
    for i = n + 1, #chars do chars[i] = nil end
    return table.concat(chars)
end

local function finish()
    done = true
    local lost = (sent - received) + (sent - (serverCount or 0))
    local echoOk = (rb * 65536 + ra) == (sb * 65536 + sa)
    local serverOk = serverAdler == (sb * 65536 + sa)
    if lost == 0 and not (echoOk and serverOk) then lost = 1 end
    Util.Log(string.format("Soak result: lost=%d sent=%d received=%d server=%d bytes=%d echo_checksum=%s server_checksum=%s",
        lost, sent, received, serverCount or -1, bytes, tostring(echoOk), tostring(serverOk)))
    LuaHelper.Quit()
end

function Network.Tick()
    if done or not started then return end
    local now = Time.realtimeSinceStartup
    if sent < total then
        local due = math.min(math.floor((now - started) * rate), total)
        while sent < due do
            local b = body()
            sa, sb = adler(sa, sb, b)
            bytes = bytes + #b
            net:Send(b)
            sent = sent + 1
        end
    elseif not statsAsked then
        if received >= sent or now >= drainUntil then
            -- Everything sent (or the drain is over): ask the server what it counted.
            statsAsked = true
            statsUntil = now + 5
            net:Send("!stats")
        end
    elseif now >= statsUntil then
        finish()
    end
end

function Network.OnSocket(code, data)
    if code == Protocal.Connect then
        started = Time.realtimeSinceStartup
        total = math.floor(seconds * rate)
        drainUntil = started + seconds + 5
    elseif code == Protocal.Message and data then
        if data:sub(1, 6) == "stats " then
            local c, a = data:match("stats (%d+) (%d+)")
            serverCount, serverAdler = tonumber(c), tonumber(a)
            finish()
        else
            received = received + 1
            ra, rb = adler(ra, rb, data)
        end
    else
        Util.LogError("Soak: socket event " .. tostring(code))
    end
end
