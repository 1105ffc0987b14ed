# The program's words for the shell's prompt and error pages are data
# (app/src/lib/shell_texts.json), which the end-to-end tests read as they
# are; the program gets them as C++ written from that data.

# `json` as lines of C++ assigning each text to the husk::ShellTexts member
# of its name (an object's texts to the fields of that member), for `texts`.
# A name the shell has no member for fails the compilation; anything but a
# text or an object of texts stops the configuration here.
function(_zelt_shell_text_assignments json prefix out)
  set(lines "")
  string(JSON count LENGTH "${json}")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${json}" ${i})
      string(JSON type TYPE "${json}" "${name}")
      string(JSON value GET "${json}" "${name}")
      if(type STREQUAL "OBJECT" AND prefix STREQUAL "")
        _zelt_shell_text_assignments("${value}" "${name}." nested)
        string(APPEND lines "${nested}")
      elseif(type STREQUAL "STRING")
        zelt_escape_literal("${value}" "\"" literal)
        string(APPEND lines "  texts.${prefix}${name} = \"${literal}\";\n")
      else()
        message(FATAL_ERROR "shell_texts.json: ${prefix}${name} is not a text")
      endif()
    endforeach()
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# zelt_shell_texts_source(<json file> <output .cpp>): writes zelt::shell_texts()
# from the data file, again whenever the data file changes.
function(zelt_shell_texts_source json_file output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)
  _zelt_shell_text_assignments("${json}" "" ZELT_SHELL_TEXT_ASSIGNMENTS)
  configure_file(${PROJECT_SOURCE_DIR}/app/src/lib/shell_texts.cpp.in "${output}" @ONLY)
endfunction()
