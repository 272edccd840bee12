# SPDX-License-Identifier: GPL-3.0-or-later
# For a project of ours built on Steinberg's VST3 SDK (its validator for Windows, our raw host):
# where the unpacked SDK is, and none of the SDK's own examples, plug-in links or GUI library.
set(VST3_SDK_SOURCE "" CACHE PATH "The unpacked vst3sdk folder")

foreach(option SMTG_ENABLE_VST3_PLUGIN_EXAMPLES SMTG_ENABLE_VST3_HOSTING_EXAMPLES SMTG_ENABLE_VSTGUI_SUPPORT
               SMTG_RUN_VST_VALIDATOR SMTG_CREATE_PLUGIN_LINK)
    set(${option} OFF CACHE BOOL "" FORCE)
endforeach()
