# Runs when installing (`cmake --install`, CPack): CMAKE_INSTALL_PREFIX is the prefix of that
# moment, and file(INSTALL) puts DESTDIR in front of every destination. The paths of the built
# products come from the install code before this script (cmake/Packaging.cmake).

if(CMAKE_INSTALL_PREFIX STREQUAL TARNEL_DEFAULT_PREFIX)
    # HOME is read when installing, not when configuring.
    set(vst3_folder "$ENV{HOME}/.vst3")
    set(lv2_folder "$ENV{HOME}/.lv2")
    set(bin_folder "$ENV{HOME}/.local/bin")
    set(applications_folder "$ENV{HOME}/.local/share/applications")
else()
    set(vst3_folder "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(lv2_folder "${CMAKE_INSTALL_PREFIX}/lib/lv2")
    set(bin_folder "${CMAKE_INSTALL_PREFIX}/bin")
    set(applications_folder "${CMAKE_INSTALL_PREFIX}/share/applications")
endif()

file(INSTALL DESTINATION "${vst3_folder}" TYPE DIRECTORY FILES "${TARNEL_VST3_BUNDLE}" USE_SOURCE_PERMISSIONS)
file(INSTALL DESTINATION "${lv2_folder}" TYPE DIRECTORY FILES "${TARNEL_LV2_BUNDLE}" USE_SOURCE_PERMISSIONS)
file(INSTALL DESTINATION "${bin_folder}" TYPE PROGRAM FILES "${TARNEL_STANDALONE}" RENAME tarnel)

# The desktop entry names the program by its full path: ~/.local/bin is not always searched.
set(entry "${TARNEL_BINARY_DIR}/tarnel.desktop")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Tarnel
GenericName=MIDI Note Hold
Comment=Plays looping MIDI clips as continuous notes
Exec=${bin_folder}/tarnel
Icon=audio-x-generic
Terminal=false
Categories=AudioVideo;Audio;Midi;
")
file(INSTALL DESTINATION "${applications_folder}" TYPE FILE FILES "${entry}")
