-- First Ardour session: Tarnel inserted on a bus, run for a while, switched off, saved.
local folder = os.getenv ("TARNEL_SESSION")
assert (folder, "TARNEL_SESSION is not set")

AudioEngine:set_backend ("JACK", "", "")
assert (AudioEngine:start (false) == 0, "no audio engine")

local session = create_session (folder, "tarnel", 48000)
assert (session, "no session")

local bus = session:new_audio_route (2, 2, nil, 1, "Bus", ARDOUR.PresentationInfo.Flag.AudioBus,
                                     ARDOUR.PresentationInfo.max_order):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (session, "Tarnel", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour does not know Tarnel")
assert (bus:add_processor_by_index (plugin, 0, nil, true) == 0, "Tarnel cannot be inserted")

local insert = bus:nth_plugin (0):to_insert ()
-- The parameter's value alone (the call also gives a table of flags).
local function enabled (insert)
    local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, 0, false)
    return value
end

print ("inserted", insert:plugin (0):name (), insert:plugin (0):maker (), insert:plugin (0):parameter_label (0), enabled (insert))

-- Ardour's process thread runs the plug-in meanwhile.
ARDOUR.LuaAPI.usleep (500000)
-- Ardour times each call of the plug-in's process; no timing means it never ran.
local measured, times = insert:get_stats (0, 0, 0, 0)
assert (measured, "Ardour never ran Tarnel")
print ("processed", string.format ("%.0f us per 1024-sample cycle on average", times[3]))
ARDOUR.LuaAPI.set_plugin_insert_param (insert, 0, 0)
ARDOUR.LuaAPI.usleep (200000)
print ("switched", enabled (insert))

session:save_state ("", false, false, false, false, false)
close_session ()
print ("saved")
io.flush ()
