# Sanitizer builds apply to every target of the tree, JUCE included. Their debug information is
# line tables only (-g1): the sanitizers' stack traces still name file and line, and the compile
# is faster than with full debug information.
if(VANTOR_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
    add_link_options(-fsanitize=address,undefined)
elseif(VANTOR_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=thread)
elseif(NOT VANTOR_SANITIZER STREQUAL "")
    message(FATAL_ERROR "VANTOR_SANITIZER must be empty, 'address' or 'thread'")
endif()
