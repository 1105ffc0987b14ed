# embed_text(<target> <symbol> <file>): compiles <file> into <target> as
# `extern const std::string_view <symbol>` (namespace-qualified names allowed).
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
endfunction()
