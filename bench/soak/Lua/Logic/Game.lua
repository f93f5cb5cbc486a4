-- Soak client: Game.Update paces the sending; the connection side lives in Network.lua.
Game = {}
function Game.Start() end
function Game.Update() Network.Tick() end
