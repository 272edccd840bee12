-- Second Ardour session: the saved one loaded in a new process; Tarnel must come back off.
local folder = os.getenv ("TARNEL_SESSION")
assert (folder, "TARNEL_SESSION is not set")

AudioEngine:set_backend ("JACK", "", "")
assert (AudioEngine:start (false) == 0, "no audio engine")

local session = load_session (folder, "tarnel")
assert (session, "the session does not load")

for route in session:get_routes ():iter () do
    local processor = route:nth_plugin (0)

    if not processor:isnil () then
        local insert = processor:to_insert ()
        local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, 0, false)
        print ("loaded", insert:plugin (0):name (), value)
    end
end

ARDOUR.LuaAPI.usleep (500000)
close_session ()
print ("closed")
io.flush ()
