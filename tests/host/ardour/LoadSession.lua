-- Second Ardour session: the saved one loaded in a new process; Tarnel must come back off.
local shared = dofile (os.getenv ("TARNEL_ARDOUR_SCRIPTS") .. "/Session.lua")
local session = shared.open (false)

for route in session:get_routes ():iter () do
    local processor = route:nth_plugin (0)

    if not processor:isnil () then
        local insert = processor:to_insert ()
        print ("loaded", insert:plugin (0):name (), shared.enabled (insert))
    end
end

ARDOUR.LuaAPI.usleep (500000)
close_session ()
print ("closed")
io.flush ()
