-- Demo network script: connects to the game server named in GameServer.txt ("HOST PORT", written by
-- ./run demo), sends one DataBuffer body and one pb message, and logs the decoded replies (the demo
-- server echoes what it gets). Each body starts with a tag byte: 1 for a DataBuffer body, 2 for pb.
Network = {}

local pb = require "pb"
local TAG_BUFFER, TAG_PB = 1, 2

local function readFile(path, mode)
    local f = io.open(path, mode or "r")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return text
end

function Network.Start()
    Util.Log("Demo: Network.Start (reachable: " .. tostring(Util.NetAvailable) .. ")")
    local descriptors = readFile(MvResourceManager.GetResourceLocalPath("Proto/demo.pb"), "rb")
    if descriptors then
        local ok, err = pb.load(descriptors)
        Util.Log("Demo: pb.load " .. (ok and "ok" or ("failed: " .. tostring(err))))
    end
    local server = readFile(MvResourceManager.GetResourceLocalPath("GameServer.txt"))
    local host, port = (server or ""):match("(%S+)%s+(%d+)")
    if not host then
        Util.Log("Demo: no GameServer.txt, so no game server to connect to")
        return
    end
    Util.Log("Demo: connecting to " .. host .. " port " .. port)
    LuaHelper.GetNetManager():Connect(host, tonumber(port))
end

local function sendGreeting()
    local net = LuaHelper.GetNetManager()
    local b = DataBuffer.New()
    b:WriteByte(TAG_BUFFER)
    b:WriteInt32(-42)
    b:WriteUInt16(7)
    b:WriteFloat(1.5)
    b:WriteInt64("9007199254740993")
    local name = "張三豐"
    b:WriteInt32(#LuaHelper.StringToBytes(DataBuffer.BIG5Encoding, name))
    b:WriteString(name)
    net:Send(b:ToBytes())

    local status = {name = "Zhang", level = 88, gold = "123456789012345678", sect = "WUDANG",
                    skills = {{name = "Tai Chi", level = 9}, {name = "Sword", level = 7}}}
    net:Send(string.char(TAG_PB) .. pb.encode("demo.Status", status))
end

function Network.OnSocket(code, data)
    if code == Protocal.Connect then
        Util.Log("Demo: connected; sending a DataBuffer body and a pb message")
        sendGreeting()
    elseif code == Protocal.Message and data then
        local tag = data:byte(1)
        if tag == TAG_BUFFER then
            local r = DataBuffer.New(data)
            r:ReadByte()
            local a, b, f, big = r:ReadInt32(), r:ReadUInt16(), r:ReadFloat(), r:ReadInt64()
            local name = r:ReadString(r:ReadInt32())
            Util.Log(string.format("Demo: DataBuffer reply: %d, %d, %.2f, %s, %s", a, b, f, big, name))
        elseif tag == TAG_PB then
            local t = pb.decode("demo.Status", data:sub(2))
            local skills = {}
            for _, s in ipairs(t.skills) do skills[#skills + 1] = s.name .. " " .. s.level end
            Util.Log(string.format("Demo: pb reply: %s level %d, gold %s, sect %s, skills %s", t.name, t.level,
                tostring(t.gold), t.sect, table.concat(skills, ", ")))
        else
            Util.Log("Demo: message of " .. #data .. " bytes")
        end
    else
        Util.Log("Demo: socket event " .. tostring(code))
    end
end

function Network.Unload()
    Util.Log("Demo: Network.Unload")
end
