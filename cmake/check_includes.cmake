# Checks that each library's files include only the project headers of the
# libraries it may use: cmake -DSOURCE_DIR=src -DCORE_FILES=a.cpp;b.hpp -P check_includes.cmake
# Rules: folder (or list of files) = the prefixes its quoted includes may start with.
set(rules
    "hashing/digest|hashing/digest/"
    "widgets|widgets/"
    "fonts|fonts/,widgets/"
    "clipboard|clipboard/"
    "shaping|shaping/"
    "shaped_text|shaped_text/,shaping/,fonts/,widgets/"
)
set(failures "")

function(check_file file allowed)
    file(STRINGS "${file}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
        set(ok FALSE)
        foreach(prefix IN LISTS allowed)
            string(FIND "${included}" "${prefix}" at)
            if(at EQUAL 0)
                set(ok TRUE)
            endif()
        endforeach()
        # A file's own folder-relative neighbours (no folder in the name).
        if(NOT included MATCHES "/")
            set(ok TRUE)
        endif()
        if(NOT ok)
            file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
            set(failures "${failures}\n  ${shown} includes \"${included}\" (allowed: ${allowed})"
                PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 folder)
    list(SUBLIST parts 1 -1 allowed)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp"
         "${SOURCE_DIR}/${folder}/*.h")
    foreach(file IN LISTS files)
        check_file("${file}" "${allowed}")
    endforeach()
endforeach()

# The digest library sees no toolkit, window system or accessibility either.
file(GLOB_RECURSE digest_files "${SOURCE_DIR}/hashing/digest/*")
foreach(file IN LISTS digest_files)
    file(STRINGS "${file}" includes REGEX "^#include <(imgui|backends/|GLFW/|GL/|X11/|atk|gtk/|gdk/|glib|fontconfig/|unicode/)")
    foreach(line IN LISTS includes)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        set(failures "${failures}\n  ${shown}: ${line} (the digest library sees only the digest libraries)")
    endforeach()
endforeach()

# File hashing, the work buffer and workers: no GUI, the digest library, and
# only the channel and its messages from the application.
foreach(file IN LISTS CORE_FILES)
    check_file("${SOURCE_DIR}/${file}" "hashing/;buffer/;app/channel.hpp;app/messages.hpp")
endforeach()

if(failures)
    message(FATAL_ERROR "includes across the libraries' bounds:${failures}")
endif()
message(STATUS "includes within the libraries' bounds")
