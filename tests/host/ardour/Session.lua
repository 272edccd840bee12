-- SPDX-License-Identifier: GPL-3.0-or-later
-- What every Ardour script of the test shares: the engine on the test's JACK server, the
-- session in the folder TARNEL_SESSION names, and Tarnel inserted on a route, as the plug-in
-- format TARNEL_FORMAT names (VST3 unless it says LV2).
local shared = {}
local format = os.getenv ("TARNEL_FORMAT") or "VST3"
shared.format = format

-- A new session when create is true, else the one saved there before.
function shared.open (create)
    local folder = os.getenv ("TARNEL_SESSION")
    assert (folder, "TARNEL_SESSION is not set")

    AudioEngine:set_backend ("JACK", "", "")
    assert (AudioEngine:start (false) == 0, "no audio engine")

    local session = create and create_session (folder, "tarnel", 48000) or load_session (folder, "tarnel")
    assert (session, "no session")
    return session
end

-- Tarnel as the route's first plug-in; gives its insert.
function shared.insertTarnel (session, route)
    local plugin = ARDOUR.LuaAPI.new_plugin (session, "Tarnel", ARDOUR.PluginType[format], "")
    assert (not plugin:isnil (), "Ardour does not know Tarnel")
    assert (route:add_processor_by_index (plugin, 0, nil, true) == 0, "Tarnel cannot be inserted")
    return route:nth_plugin (0):to_insert ()
end

-- LV2 hands the plug-in's parameters to the host as properties, not ports; Ardour makes a
-- control of each, named after the property's URI.
local function lv2Property (insert)
    local automatable = insert:to_automatable ()

    for param in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (param, false)

        if not control:isnil () and string.find (control:name (), ":enabled$") then
            return control
        end
    end

    error ("Ardour shows no Enabled property")
end

-- "Enabled": in VST3 the plug-in's first parameter (the call also gives a table of flags).
function shared.enabled (insert)
    if format == "LV2" then
        return lv2Property (insert):get_value ()
    end

    local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, 0, false)
    return value
end

-- The name under which the host shows "Enabled".
function shared.enabledName (insert)
    if format == "LV2" then
        return lv2Property (insert):name ()
    end

    return insert:plugin (0):parameter_label (0)
end

function shared.setEnabled (insert, value)
    if format == "LV2" then
        lv2Property (insert):set_value (value, PBD.GroupControlDisposition.NoGroup)
    else
        ARDOUR.LuaAPI.set_plugin_insert_param (insert, 0, value)
    end
end

return shared
