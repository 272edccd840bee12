# Command-line tools that look at the built plug-in the way a host does.

# Loading the built bundle through JUCE's VST3 hosting, shared by the tools and host-level tests.
add_library(tarnel_hosting STATIC tools/hosting/Vst3BundleLoader.cpp)
target_include_directories(tarnel_hosting PUBLIC "${PROJECT_SOURCE_DIR}/tools/hosting")
target_link_libraries(tarnel_hosting PUBLIC tarnel_shared)
target_compile_definitions(tarnel_hosting PRIVATE TARNEL_VST3_BUNDLE_PATH="${TARNEL_VST3_BUNDLE}")
add_dependencies(tarnel_hosting Tarnel_VST3)

if(WIN32)
    return()
endif()

add_executable(tarnel_loopdemo tools/loopdemo/LoopDemo.cpp)
target_link_libraries(tarnel_loopdemo PRIVATE tarnel_hosting)

# Pictures of the window at 50, 100 and 200 %, drawn headless.
add_executable(tarnel_render tools/render/RenderEditor.cpp)
target_link_libraries(tarnel_render PRIVATE tarnel_shared)
