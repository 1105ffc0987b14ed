# The build settings' derivation and escaping, run with `cmake -P`.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ZeltConfig.cmake)

set(failures 0)
function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

# url | parent domain ("" where none can be derived)
set(cases
  "https://www.quillon.net/|quillon.net"
  "https://www.quillon.net|quillon.net"
  "https://a.b.quillon.net:8443/x?y#z|b.quillon.net"
  "https://user:secret@www.quillon.net/|quillon.net"
  "https://user@staging.quillon.net:8080/|quillon.net"
  "HTTPS://WWW.Quillon.NET/|Quillon.NET"
  "https://quillon/|"
  "http://127.0.0.1:47811/|"
  "http://[::1]:8080/|"
  "http://[fe80::1]/|"
  "not a url|"
  "https:///path|")
foreach(entry ${cases})
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} url)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 expected)
  zelt_parent_domain("${url}" parent)
  expect("parent domain of ${url}" "${parent}" "${expected}")
endforeach()

zelt_escape_literal("quillon.net" "'" plain)
expect("plain text" "${plain}" "quillon.net")
zelt_escape_literal("a'b\\c\nd" "'" js)
expect("single-quoted literal" "${js}" "a\\'b\\\\c\\nd")
zelt_escape_literal("a\"b'c" "\"" cxx)
expect("double-quoted literal" "${cxx}" "a\\\"b'c")

zelt_required_parent_domain("http://127.0.0.1:1/" "127.0.0.1" given)
expect("a given parent domain wins" "${given}" "127.0.0.1")
zelt_required_parent_domain("https://www.quillon.net/" "" derived)
expect("derived when not given" "${derived}" "quillon.net")
