-- What every Ardour script of the test shares: the engine on the test's JACK server, the
-- session in the folder TARNEL_SESSION names, and Tarnel inserted on a route.
local shared = {}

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
    local plugin = ARDOUR.LuaAPI.new_plugin (session, "Tarnel", ARDOUR.PluginType.VST3, "")
    assert (not plugin:isnil (), "Ardour does not know Tarnel")
    assert (route:add_processor_by_index (plugin, 0, nil, true) == 0, "Tarnel cannot be inserted")
    return route:nth_plugin (0):to_insert ()
end

-- The value of the plug-in's first parameter, "Enabled" (the call also gives a table of flags).
function shared.enabled (insert)
    local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, 0, false)
    return value
end

return shared
