-- SPDX-License-Identifier: GPL-3.0-or-later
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

-- An LV2 host keeps the plug-in's state in files of its own; saving again asks the restored
-- plug-in for its state, so the files show what it came back with.
if shared.format == "LV2" then
    session:save_state ("", false, false, false, false, false)
    print ("saved again")
end

close_session ()
print ("closed")
io.flush ()
