# Build settings of the program, worked out and written into generated
# sources. Kept free of targets so that a script test can load it.

# Host of a URL minus its first label: www.quillon.net -> quillon.net. Empty
# when the host has no such parent: no host, a single label, an IP address
# (IPv4 or a bracketed IPv6 literal). User information and the port are not
# part of the host.
function(zelt_parent_domain url out)
  set(parent "")
  if(url MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/?#]*)")
    set(authority "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^.*@" "" hostport "${authority}")
    if(NOT hostport MATCHES "^\\[")
      string(REGEX REPLACE ":[0-9]*$" "" host "${hostport}")
      # Cut at the first dot by position: a REGEX REPLACE of "^[^.]*\\." would
      # strip every label, since CMake applies the anchor again after each match.
      string(FIND "${host}" "." dot)
      if(NOT dot EQUAL -1 AND NOT host MATCHES "^[0-9.]+$")
        math(EXPR start "${dot} + 1")
        string(SUBSTRING "${host}" ${start} -1 parent)
      endif()
    endif()
  endif()
  set(${out} "${parent}" PARENT_SCOPE)
endfunction()

# The parent domain the build uses: the one given, else the derived one; a
# configure error when neither exists, since the logout step needs one.
function(zelt_required_parent_domain url given out)
  set(parent "${given}")
  if(parent STREQUAL "")
    zelt_parent_domain("${url}" parent)
  endif()
  if(parent STREQUAL "")
    message(FATAL_ERROR "The parent domain of the home page \"${url}\" cannot be derived (it needs "
                        "a host name of two labels or more, not an IP address): set "
                        "ZELT_PARENT_DOMAIN, for example -DZELT_PARENT_DOMAIN=example.com")
  endif()
  set(${out} "${parent}" PARENT_SCOPE)
endfunction()

# `value` as the inside of a quoted string literal, for JavaScript (single
# quotes) or C++ (double quotes): whatever the setting holds, it stays text.
function(zelt_escape_literal value quote out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "${quote}" "\\${quote}" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
