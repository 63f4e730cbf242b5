include_guard(GLOBAL)

# The freely licensed Debian fonts (fonts-open-sans, fonts-comic-neue) that the artwork and the
# framework's embedded typefaces are made from.
set(VANTOR_FONT_DIRS /usr/share/fonts/truetype/open-sans /usr/share/fonts/opentype/comic-neue
    CACHE STRING "Folders searched for the fonts of the artwork")

# Sets <out_var> to the full paths of the font files, failing the configuration when one is missing.
function(vantor_find_fonts out_var)
    set(paths)
    foreach(font ${ARGN})
        string(MAKE_C_IDENTIFIER "VANTOR_FONT_${font}" var)
        find_file(${var} ${font} PATHS ${VANTOR_FONT_DIRS} NO_DEFAULT_PATH)
        if(NOT ${var})
            message(FATAL_ERROR "${font} not found in ${VANTOR_FONT_DIRS}: install fonts-open-sans and "
                                "fonts-comic-neue (tools/install-deps.sh)")
        endif()
        list(APPEND paths "${${var}}")
    endforeach()
    set(${out_var} "${paths}" PARENT_SCOPE)
endfunction()
