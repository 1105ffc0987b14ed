# Paths in the generated headers' comments are given from the repository's top.
get_filename_component(EMBED_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# What a target compiles in, in the order embedded, three list entries each:
# kind (text or bundle), symbol, and what it holds. embed_header() declares it.
function(_embed_record target kind symbol what)
  set_property(TARGET ${target} APPEND PROPERTY EMBED_DECLARATIONS "${kind}" "${symbol}" "${what}")
endfunction()

function(_embed_describe file out)
  file(RELATIVE_PATH rel "${EMBED_ROOT}" "${file}")
  if(rel MATCHES "^\\.\\./")
    set(rel "${file}")
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# embed_text(<target> <symbol> <file> [<what>]): compiles <file> into <target>
# as `extern const std::string_view <symbol>` (namespace-qualified names
# allowed). <what> describes it in the target's header (no ";"); by default
# the file's path.
function(embed_text target symbol file)
  string(MAKE_C_IDENTIFIER "${symbol}" id)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}/${id}.cpp")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND husk_embed text "${out}" "${symbol}" "${file}"
    DEPENDS husk_embed "${file}"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  if(ARGC GREATER 3)
    set(what "${ARGV3}")
  else()
    _embed_describe("${file}" what)
  endif()
  _embed_record(${target} text "${symbol}" "${what}")
endfunction()

# embed_bundle(<target> <symbol> <root> <files...>): compiles <files> into
# <target> as one Brotli stream each, keyed by "/" + their path below <root>:
# `extern const std::span<const husk::EmbeddedAsset> <symbol>`.
function(embed_bundle target symbol root)
  string(MAKE_C_IDENTIFIER "${symbol}" id)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}/${id}.cpp")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND husk_bundle "${out}" "${symbol}" "${root}" ${ARGN}
    DEPENDS husk_bundle ${ARGN}
    COMMENT "Compressing the page bundle of ${root}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  _embed_describe("${root}" folder)
  _embed_record(${target} bundle "${symbol}" "the page bundle of ${folder}/")
endfunction()

# embed_header(<target> <header> [text|bundle <symbol> <what>]...): generates
# <header> (a path such as husk/embedded.hpp) on <target>'s public include
# path, declaring everything embed_text and embed_bundle have compiled into
# <target> so far, then the symbols listed, which the targets linking <target>
# compile in themselves. Code reading an embedded text or bundle includes this
# header rather than declaring the symbol by hand.
function(embed_header target header)
  get_property(declarations TARGET ${target} PROPERTY EMBED_DECLARATIONS)
  list(APPEND declarations ${ARGN})
  # A ";" in a description would split it into two list entries.
  list(LENGTH declarations count)
  math(EXPR rest "${count} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "embed_header(${target}): the declarations are not triples of kind, symbol and "
                        "description (a \";\" in a description splits it): ${declarations}")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}/include")
  set(out "${dir}/${header}")
  # The command line alone decides the header's text; a list file rewritten
  # only when it changes lets the build notice a symbol added or removed.
  string(REPLACE ";" "\n" listed "${declarations}")
  file(CONFIGURE OUTPUT "${out}.list" CONTENT "${listed}\n" @ONLY)
  add_custom_command(
    OUTPUT "${out}"
    COMMAND husk_embed header "${out}" ${declarations}
    DEPENDS husk_embed "${out}.list"
    COMMENT "Declaring what ${target} compiles in: ${header}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()
