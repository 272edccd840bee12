# SPDX-License-Identifier: GPL-3.0-or-later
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
Keywords=MIDI;loop;note;hold;plug-in;
")
file(INSTALL DESTINATION "${applications_folder}" TYPE FILE FILES "${entry}")

# Stripped when asked (`cmake --install --strip`, CPack): the symbols are kept apart in the
# build folder, linked from each binary, for reading a crash report of this very build.
if(CMAKE_INSTALL_DO_STRIP)
    file(MAKE_DIRECTORY "${TARNEL_BINARY_DIR}/debug-symbols")
    foreach(binary "${bin_folder}/tarnel" "${lv2_folder}/Tarnel.lv2/libTarnel.so"
                   "${vst3_folder}/Tarnel.vst3/${TARNEL_VST3_BINARY}")
        get_filename_component(name "${binary}" NAME)
        set(symbols "${TARNEL_BINARY_DIR}/debug-symbols/${name}.debug")
        set(installed "$ENV{DESTDIR}${binary}")
        execute_process(COMMAND "${TARNEL_OBJCOPY}" --only-keep-debug "${installed}" "${symbols}"
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND "${TARNEL_STRIP}" --strip-unneeded --remove-section=.comment
                                --remove-section=.note "${installed}"
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND "${TARNEL_OBJCOPY}" "--add-gnu-debuglink=${symbols}" "${installed}"
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

# The user's Standalone app finds its notices in the user's share folder (the bundles carry theirs).
if(CMAKE_INSTALL_PREFIX STREQUAL TARNEL_DEFAULT_PREFIX)
    file(INSTALL DESTINATION "$ENV{HOME}/.local/share/doc/tarnel" TYPE FILE FILES "${TARNEL_NOTICES}")
endif()

# The system layout carries Debian's documents: the copyright file, the changelog and the
# manual page, compressed as policy asks.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL TARNEL_DEFAULT_PREFIX)
    set(doc_folder "${CMAKE_INSTALL_PREFIX}/share/doc/tarnel")
    set(compressed "${TARNEL_BINARY_DIR}/debian/compressed")
    file(MAKE_DIRECTORY "${compressed}")
    foreach(file changelog tarnel.1)
        execute_process(COMMAND gzip -9n -c "${TARNEL_DEBIAN_FILES}/${file}"
            OUTPUT_FILE "${compressed}/${file}.gz" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(INSTALL DESTINATION "${doc_folder}" TYPE FILE FILES "${compressed}/changelog.gz")
    file(INSTALL DESTINATION "${doc_folder}" TYPE FILE FILES "${TARNEL_NOTICES}" RENAME copyright)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1" TYPE FILE
        FILES "${compressed}/tarnel.1.gz")
endif()
