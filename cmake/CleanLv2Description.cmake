# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the empty maker addresses out of the LV2 bundle's description:
#   cmake -DBUNDLE=<Tarnel.lv2> -P CleanLv2Description.cmake
# JUCE writes "foaf:homepage <>" and "foaf:mbox <>" when the maker has no website or e-mail,
# which LV2 tools read as the address of the description file itself.

file(GLOB descriptions "${BUNDLE}/*.ttl")

foreach(description IN LISTS descriptions)
    file(READ "${description}" text)
    string(REGEX REPLACE "[\t ]*foaf:(homepage|mbox) <> ;\n" "" cleaned "${text}")

    if(NOT cleaned STREQUAL text)
        file(WRITE "${description}" "${cleaned}")
    endif()
endforeach()
