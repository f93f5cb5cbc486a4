-- The script host's own start-up script. The host runs it once in every new Lua state, before any game
-- script, and keeps the table it returns: its Tick is called once per frame by the host's looper.
-- It defines the value-type constructors the host's tables follow, the timers and the coroutine helpers.
-- The update may ship a newer copy in the persistent Lua folder; that copy then wins over this one.
local host = ...
local logError = host and host.LogError or print

local tostring, type, pairs, setmetatable, rawget = tostring, type, pairs, setmetatable, rawget
local xpcall, traceback = xpcall, debug.traceback
local create, resume, status, running, yield =
    coroutine.create, coroutine.resume, coroutine.status, coroutine.running, coroutine.yield

---------------------------------------------------------------------------------------------------
-- Value types: plain tables, the same shapes the host reads and returns. Named constants hand out a
-- new table each time, so a script that changes one cannot change it for everybody.

local function constants(class, values)
    return setmetatable(class, {
        __index = function(_, key)
            local make = values[key]
            if make then return make() end
        end,
    })
end

Vector2 = rawget(_G, "Vector2") or {}
function Vector2.New(x, y) return { x = x or 0, y = y or 0 } end
constants(Vector2, {
    zero = function() return Vector2.New(0, 0) end,
    one = function() return Vector2.New(1, 1) end,
    up = function() return Vector2.New(0, 1) end,
    down = function() return Vector2.New(0, -1) end,
    left = function() return Vector2.New(-1, 0) end,
    right = function() return Vector2.New(1, 0) end,
})

Vector3 = rawget(_G, "Vector3") or {}
function Vector3.New(x, y, z) return { x = x or 0, y = y or 0, z = z or 0 } end
constants(Vector3, {
    zero = function() return Vector3.New(0, 0, 0) end,
    one = function() return Vector3.New(1, 1, 1) end,
    up = function() return Vector3.New(0, 1, 0) end,
    down = function() return Vector3.New(0, -1, 0) end,
    left = function() return Vector3.New(-1, 0, 0) end,
    right = function() return Vector3.New(1, 0, 0) end,
    forward = function() return Vector3.New(0, 0, 1) end,
    back = function() return Vector3.New(0, 0, -1) end,
})

Quaternion = rawget(_G, "Quaternion") or {}
function Quaternion.New(x, y, z, w) return { x = x or 0, y = y or 0, z = z or 0, w = w or 1 } end
constants(Quaternion, {
    identity = function() return Quaternion.New(0, 0, 0, 1) end,
})

Rect = rawget(_G, "Rect") or {}
function Rect.New(x, y, width, height) return { x = x or 0, y = y or 0, width = width or 0, height = height or 0 } end
constants(Rect, {
    zero = function() return Rect.New(0, 0, 0, 0) end,
})

Color = rawget(_G, "Color") or {}
function Color.New(r, g, b, a) return { r = r or 0, g = g or 0, b = b or 0, a = a or 1 } end
constants(Color, {
    white = function() return Color.New(1, 1, 1, 1) end,
    black = function() return Color.New(0, 0, 0, 1) end,
    red = function() return Color.New(1, 0, 0, 1) end,
    green = function() return Color.New(0, 1, 0, 1) end,
    blue = function() return Color.New(0, 0, 1, 1) end,
    yellow = function() return Color.New(1, 0.92156863, 0.015686275, 1) end,
    gray = function() return Color.New(0.5, 0.5, 0.5, 1) end,
    clear = function() return Color.New(0, 0, 0, 0) end,
})

---------------------------------------------------------------------------------------------------
-- Frame clock, as the looper last reported it. Waits and timers count from when they start: `now`
-- asks the host for the running frame's game time, unscaled time and frame (a wait started in
-- Game.Update, before this frame's tick, starts in this frame), and falls back to the last tick when
-- the host has no running frame to tell.

local clock = { time = 0, deltaTime = 0, unscaledTime = 0, frame = 0 }
local hostNow = host and host.Now

local function now()
    if hostNow then
        local time, unscaledTime, frame = hostNow()
        if time then return time, unscaledTime, frame end
    end
    return clock.time, clock.unscaledTime, clock.frame
end

local function report(message)
    logError(message)
end

local function protected(fn, ...)
    local ok, err = xpcall(fn, traceback, ...)
    if not ok then report(tostring(err)) end
    return ok
end

---------------------------------------------------------------------------------------------------
-- Timers. Timer counts game time (or unscaled time), FrameTimer counts frames. `loop` is how many times
-- the function runs: 1 by default, -1 for ever.

local timers = {}

local function startTimer(t)
    if not t.running then
        t.running = true
        local time, unscaledTime, frame = now()
        t.since = t.unscaled and unscaledTime or time
        t.sinceFrame = frame
        timers[#timers + 1] = t
    end
end

Timer = {}
Timer.__index = Timer

function Timer.New(func, duration, loop, unscaled)
    local t = setmetatable({}, Timer)
    t:Reset(func, duration, loop, unscaled)
    return t
end

function Timer:Reset(func, duration, loop, unscaled)
    self.func = func
    self.duration = duration or 0
    self.time = self.duration
    self.loop = loop or 1
    self.unscaled = unscaled and true or false
end

function Timer:Start() startTimer(self) end
function Timer:Stop() self.running = false end

function Timer:Step()
    local at = self.unscaled and clock.unscaledTime or clock.time
    local delta = at - (self.since or at)
    self.since = at
    self.time = self.time - delta
    if self.time <= 0 then
        protected(self.func)
        if self.loop > 0 then
            self.loop = self.loop - 1
            if self.loop == 0 then self.running = false end
        end
        self.time = self.time + self.duration
    end
end

FrameTimer = {}
FrameTimer.__index = FrameTimer

function FrameTimer.New(func, count, loop)
    local t = setmetatable({}, FrameTimer)
    t:Reset(func, count, loop)
    return t
end

function FrameTimer:Reset(func, count, loop)
    self.func = func
    self.count = count or 1
    self.left = self.count
    self.loop = loop or 1
end

FrameTimer.Start = Timer.Start
FrameTimer.Stop = Timer.Stop

function FrameTimer:Step()
    self.left = self.left - (clock.frame - (self.sinceFrame or (clock.frame - 1)))
    self.sinceFrame = clock.frame
    if self.left <= 0 then
        protected(self.func)
        if self.loop > 0 then
            self.loop = self.loop - 1
            if self.loop == 0 then self.running = false end
        end
        self.left = self.count
    end
end

local function stepTimers()
    local list = timers
    timers = {}
    for i = 1, #list do
        local t = list[i]
        if t.running then t:Step() end
    end
    -- Timers started while stepping were appended to the fresh list; keep the old ones first.
    local started = timers
    timers = {}
    for i = 1, #list do
        if list[i].running then timers[#timers + 1] = list[i] end
    end
    for i = 1, #started do
        if started[i].running then timers[#timers + 1] = started[i] end
    end
end

---------------------------------------------------------------------------------------------------
-- Coroutines driven by the looper. A started coroutine runs at once up to its first wait; each frame
-- the looper resumes, in order, those whose wait is over. Errors end the coroutine and are logged with
-- its traceback. A bare coroutine.yield() inside a started coroutine waits one frame.

local queue = {}                                  -- waits to look at in the next frame, in order
local managed = setmetatable({}, { __mode = "k" }) -- coroutines started through coroutine.start
local stopped = setmetatable({}, { __mode = "k" })
local scheduledBy = nil                           -- the coroutine being resumed, while it runs
local scheduled = false

local function schedule(entry)
    queue[#queue + 1] = entry
    if entry.co == scheduledBy then scheduled = true end
end

local function run(co, ...)
    local outer, outerScheduled = scheduledBy, scheduled
    scheduledBy, scheduled = co, false
    local ok, err = resume(co, ...)
    local waits = scheduled
    scheduledBy, scheduled = outer, outerScheduled
    if not ok then
        report("coroutine error: " .. traceback(co, tostring(err)))
        return
    end
    if not waits and managed[co] and status(co) == "suspended" and not stopped[co] then
        local _, _, frame = now()
        schedule({ co = co, kind = "frames", due = frame + 1 })
    end
end

local function currentCoroutine(what)
    local co = running()
    if not co then error(what .. " must be called inside a coroutine", 3) end
    return co
end

function coroutine.start(f, ...)
    local co = create(f)
    managed[co] = true
    run(co, ...)
    return co
end

function coroutine.wait(seconds, co)
    co = co or currentCoroutine("coroutine.wait")
    local time = now()
    schedule({ co = co, kind = "time", at = time + (tonumber(seconds) or 0) })
    return yield()
end

function coroutine.step(n, co)
    co = co or currentCoroutine("coroutine.step")
    n = tonumber(n) or 1
    if n < 1 then n = 1 end
    local _, _, frame = now()
    schedule({ co = co, kind = "frames", due = frame + n })
    return yield()
end

-- Web requests: sends the request when it has not been sent, then waits until request.isDone is true,
-- looking once per frame. Anything else with an isDone field works the same.
function coroutine.www(request, co)
    co = co or currentCoroutine("coroutine.www")
    local ok, send = pcall(function() return request.Send end)
    if ok and type(send) == "function" then send(request) end
    schedule({ co = co, kind = "request", request = request })
    return yield()
end

function coroutine.stop(co)
    if co then stopped[co] = true end
end

local function requestDone(request)
    local ok, done = pcall(function() return request.isDone end)
    -- A request that can no longer be asked (destroyed) will not finish: let the coroutine see that.
    return not ok or done and true or false
end

local function ready(entry)
    if entry.kind == "time" then return clock.time >= entry.at end
    if entry.kind == "frames" then return clock.frame >= entry.due end
    return requestDone(entry.request)
end

local function stepCoroutines()
    local list = queue
    queue = {}
    local keep = {}
    for i = 1, #list do
        local entry = list[i]
        local co = entry.co
        if stopped[co] or status(co) == "dead" then
            -- dropped
        elseif ready(entry) then
            run(co)
            -- Waits made while it ran take its place in the order.
            for j = 1, #queue do keep[#keep + 1] = queue[j] end
            queue = {}
        else
            keep[#keep + 1] = entry
        end
    end
    for j = 1, #queue do keep[#keep + 1] = queue[j] end
    queue = keep
end

---------------------------------------------------------------------------------------------------

local function Tick(gameTime, deltaTime, unscaledTime, frame)
    clock.unscaledDelta = unscaledTime - clock.unscaledTime
    clock.time, clock.deltaTime, clock.unscaledTime, clock.frame = gameTime, deltaTime, unscaledTime, frame
    stepTimers()
    stepCoroutines()
end

return { Tick = Tick, clock = clock }
