# The module's resources: the stored step ("BINARY" 109) and, once drawn, the editor pictures ("PNG" 102, 121)
# and the value readout's panel and glyphs ("PNG" 122, 123).
# On Windows they are bound by a resource script into each program or DLL that links vorbix_resources;
# natively the same bytes are embedded as arrays in a generated source file.
set(VORBIX_RESOURCE_ENTRIES "")
foreach(entry "BINARY 109 resources/steptable.bin" "PNG 102 resources/background.png" "PNG 121 resources/knob.png"
              "PNG 122 resources/readout-panel.png" "PNG 123 resources/readout-glyphs.png")
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 2 file)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${file})
        list(APPEND VORBIX_RESOURCE_ENTRIES "${entry}")
    endif()
endforeach()

set(resource_files "")
foreach(entry ${VORBIX_RESOURCE_ENTRIES})
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 2 file)
    list(APPEND resource_files ${CMAKE_SOURCE_DIR}/${file})
endforeach()

if(WIN32)
    # The version record hosts and Explorer show: product and vendor names.
    set(rc_text "#include <winver.h>\n1 VERSIONINFO\nFILEVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0\nPRODUCTVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0\nFILEOS VOS_NT_WINDOWS32\nFILETYPE VFT_DLL\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n      VALUE \"CompanyName\", \"Quorvellworks\"\n      VALUE \"FileDescription\", \"ZL Vorbix drum machine (VST 2.4 instrument)\"\n      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n      VALUE \"ProductName\", \"ZL Vorbix\"\n      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n      VALUE \"LegalCopyright\", \"Quorvellworks\"\n    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n")
    foreach(entry ${VORBIX_RESOURCE_ENTRIES})
        string(REPLACE " " ";" parts "${entry}")
        list(GET parts 0 type)
        list(GET parts 1 id)
        list(GET parts 2 file)
        string(APPEND rc_text "${id} ${type} \"${CMAKE_SOURCE_DIR}/${file}\"\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/resources.rc CONTENT "${rc_text}")
    # An object library, so the linker keeps the resource section although no symbol refers to it.
    add_library(vorbix_resources OBJECT ${CMAKE_BINARY_DIR}/generated/resources.rc)
    set_source_files_properties(${CMAKE_BINARY_DIR}/generated/resources.rc PROPERTIES OBJECT_DEPENDS "${resource_files}")
else()
    set(generated ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
    # The entries travel as one argument: '|' between them, since a ';' would split the command line.
    string(REPLACE ";" "|" entries_argument "${VORBIX_RESOURCE_ENTRIES}")
    add_custom_command(
        OUTPUT ${generated}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${generated} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                "-DENTRIES=${entries_argument}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
        DEPENDS ${resource_files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
        COMMENT "Embedding module resources"
        VERBATIM)
    add_library(vorbix_resources OBJECT ${generated})
endif()
