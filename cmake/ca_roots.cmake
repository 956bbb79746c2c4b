# Compiles the public web roots of QUINDAREX_CA_BUNDLE into the HTTPS client, so the system store is never
# read at run time, and hands the maker's hosts and pins to it.
function(qx_tls_embed_roots target)
  set(out ${CMAKE_BINARY_DIR}/generated/tls/ca_roots_data.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=${QUINDAREX_CA_BUNDLE} -DOUT=${out} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_ca_roots.cmake
    DEPENDS ${QUINDAREX_CA_BUNDLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_ca_roots.cmake
    COMMENT "Embedding the CA roots of ${QUINDAREX_CA_BUNDLE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_compile_definitions(${target} PRIVATE
    QUINDAREX_API_HOST="${QUINDAREX_API_HOST}"
    QUINDAREX_STREAM_HOST="${QUINDAREX_STREAM_HOST}"
    QUINDAREX_WEB_HOST="${QUINDAREX_WEB_HOST}"
    QUINDAREX_SPKI_PIN_1="${QUINDAREX_SPKI_PIN_1}"
    QUINDAREX_SPKI_PIN_2="${QUINDAREX_SPKI_PIN_2}")
endfunction()
