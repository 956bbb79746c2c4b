# Script mode: writes the certificates of BUNDLE into OUT as one PEM text.
file(READ ${BUNDLE} pem)
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" certs "${pem}")
list(LENGTH certs n)
if(n EQUAL 0)
  message(FATAL_ERROR "No certificate found in ${BUNDLE}")
endif()
set(body "")
foreach(c ${certs})
  string(APPEND body "${c}\n")
endforeach()
file(WRITE ${OUT}.tmp
"// Generated from ${BUNDLE} (${n} certificates); do not edit.
#include \"tls/ca_roots.hpp\"

namespace quindarex::tls {

std::string_view compiled_roots_pem() {
    static constexpr char pem[] = R\"qxpem(${body})qxpem\";
    return {pem, sizeof pem - 1};
}

std::size_t compiled_roots_count() { return ${n}; }

}  // namespace quindarex::tls
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
