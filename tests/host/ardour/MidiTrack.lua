-- SPDX-License-Identifier: GPL-3.0-or-later
-- A MIDI track with Tarnel as its first plug-in, listening to its input for a while, so that
-- a looping clip played into it from outside comes out of the track as the instrument hears it.
local shared = dofile (os.getenv ("TARNEL_ARDOUR_SCRIPTS") .. "/Session.lua")
local session = shared.open (true)

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local track = session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, "Clip",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
shared.insertTarnel (session, track)
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

print ("ready", track:input ():nth (0):name ())
io.flush ()

ARDOUR.LuaAPI.usleep (1000000 * tonumber (os.getenv ("TARNEL_LISTEN_SECONDS") or "8"))
close_session ()
print ("closed")
io.flush ()
