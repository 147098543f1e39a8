-- Lists the presets Ardour offers for Grumvale, LV2 and VST3, and loads each
-- on a track of a new session, as its preset menu does.
-- Run by ardour7-lua: SESSION-DIR LV2-URI VST3-NAME
-- Prints "LV2 URI<tab>LABEL" and "VST3 PROGRAM<tab>LABEL" lines, and "FAIL:"
-- lines for what Ardour could not do.
local session_dir, lv2_uri, vst3_name = arg[1], arg[2], arg[3]

AudioEngine:set_backend("JACK", "", "")
if not create_session(session_dir, "presets", 48000) then
  print("FAIL: Ardour cannot create a session on the JACK server")
  return
end
local track = Session:new_audio_track(2, 2, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()

local function add_plugin(type, id)
  local processor = ARDOUR.LuaAPI.new_plugin(Session, id, type, "")
  if processor:isnil() then
    print("FAIL: Ardour finds no " .. ARDOUR.PluginType.name(type) .. " plug-in " .. id)
    return nil
  end
  track:add_processor_by_index(processor, 0, nil, true)
  return processor:to_insert():plugin(0)
end

local function load(plugin, preset)
  if not plugin:load_preset(preset) then
    print("FAIL: Ardour cannot load " .. preset.uri .. " (" .. preset.label .. ")")
  end
end

local lv2 = add_plugin(ARDOUR.PluginType.LV2, lv2_uri)
if lv2 then
  for preset in lv2:get_info():get_presets(false):iter() do
    print("LV2 " .. preset.uri .. "\t" .. preset.label)
    load(lv2, preset)
  end
end

-- Ardour names a VST3's programs "VST3-P:ID:NNNN" and lists them only once
-- the plug-in runs.
local vst3 = add_plugin(ARDOUR.PluginType.VST3, vst3_name)
if vst3 then
  local program = 0
  while true do
    local preset = vst3:preset_by_uri(string.format("VST3-P:%s:%04d", vst3:unique_id(), program))
    if not preset then break end
    print("VST3 " .. program .. "\t" .. preset.label)
    load(vst3, preset)
    program = program + 1
  end
end
