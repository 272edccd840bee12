-- SPDX-License-Identifier: GPL-3.0-or-later
-- First Ardour session: Tarnel inserted on a bus, run for a while, switched off, saved.
local shared = dofile (os.getenv ("TARNEL_ARDOUR_SCRIPTS") .. "/Session.lua")
local session = shared.open (true)

local bus = session:new_audio_route (2, 2, nil, 1, "Bus", ARDOUR.PresentationInfo.Flag.AudioBus,
                                     ARDOUR.PresentationInfo.max_order):front ()
local insert = shared.insertTarnel (session, bus)
print ("inserted", insert:plugin (0):name (), insert:plugin (0):maker (), shared.enabledName (insert), shared.enabled (insert))

-- Ardour's process thread runs the plug-in meanwhile.
ARDOUR.LuaAPI.usleep (500000)

-- Ardour times each call of the plug-in's process; no timing means it never ran.
local measured, times = insert:get_stats (0, 0, 0, 0)
assert (measured, "Ardour never ran Tarnel")
print ("processed", string.format ("%.0f us per 1024-sample cycle on average", times[3]))

shared.setEnabled (insert, 0)
ARDOUR.LuaAPI.usleep (200000)
print ("switched", shared.enabled (insert))

session:save_state ("", false, false, false, false, false)
close_session ()
print ("saved")
io.flush ()
