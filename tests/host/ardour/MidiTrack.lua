-- A MIDI track with Tarnel as its first plug-in, listening to its input for a while, so that
-- a looping clip played into it from outside comes out of the track as the instrument hears it.
local folder = os.getenv ("TARNEL_SESSION")
assert (folder, "TARNEL_SESSION is not set")

AudioEngine:set_backend ("JACK", "", "")
assert (AudioEngine:start (false) == 0, "no audio engine")

local session = create_session (folder, "tarnel", 48000)
assert (session, "no session")

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local track = session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, "Clip",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (session, "Tarnel", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour does not know Tarnel")
assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "Tarnel cannot be inserted")
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

print ("ready", track:input ():nth (0):name ())
io.flush ()

ARDOUR.LuaAPI.usleep (8000000)
close_session ()
print ("closed")
io.flush ()
