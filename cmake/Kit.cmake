# SPDX-License-Identifier: GPL-3.0-or-later
# The maker's kit (kit/, namespace kelvor): the dialogs, the window's scale and the services,
# a library of its own that the product links. Only kit/ is on its include path, so a kit file
# that reaches for a product header does not compile.

add_library(kelvor_kit STATIC
    kit/services/AbortableRequest.cpp
    kit/services/BoundedJson.cpp
    kit/services/BoundedXml.cpp
    kit/services/ConsentStore.cpp
    kit/services/DetachedThread.cpp
    kit/services/HeartbeatSender.cpp
    kit/services/HostNameFinder.cpp
    kit/services/PlatformInfo.cpp
    kit/services/PlaybackUsage.cpp
    kit/services/SettingsFileLock.cpp
    kit/services/SettingsStore.cpp
    kit/services/SettingsWriter.cpp
    kit/services/SharedFeedFetch.cpp
    kit/services/StrictUtf8.cpp
    kit/services/SupportRequestClient.cpp
    kit/services/TelemetryClient.cpp
    kit/services/UpdateChecker.cpp
    kit/services/WorkerExitGate.cpp
    kit/ui/AccessibleText.cpp
    kit/ui/DialogLook.cpp
    kit/ui/EditorScale.cpp
    kit/ui/HelpContent.cpp
    kit/ui/HelpDialog.cpp
    kit/ui/HelpIcons.cpp
    kit/ui/InstanceIdCard.cpp
    kit/ui/KeyboardFocus.cpp
    kit/ui/Overlay.cpp
    kit/ui/Paragraph.cpp
    kit/ui/PopupMenuPlacement.cpp
    kit/ui/RememberedEditorSize.cpp
    kit/ui/SupportDialog.cpp
    kit/ui/UiSizeButton.cpp
    kit/ui/UrlOpener.cpp
    kit/ui/WelcomeDialog.cpp)

# On Linux the kit's exchanges drive libcurl themselves (see CurlTransfer.h).
if(NOT WIN32)
    target_sources(kelvor_kit PRIVATE kit/services/CurlTransfer.cpp kit/services/LoadedLibrary.cpp)
endif()

set_target_properties(kelvor_kit PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
target_include_directories(kelvor_kit PUBLIC "${PROJECT_SOURCE_DIR}/kit")
target_link_libraries(kelvor_kit
    PUBLIC tarnel_juce
    PRIVATE juce::juce_recommended_warning_flags)
