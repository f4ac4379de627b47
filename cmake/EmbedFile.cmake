# Writes OUTPUT: the bytes of INPUT as the array NAMESPACE::IDENTIFIER (see EmbedFiles.cmake).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "((('\\\\x[0-9a-f][0-9a-f]',)){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.
#include <cstddef>

namespace ${NAMESPACE} {
extern const char ${IDENTIFIER}[];
extern const std::size_t ${IDENTIFIER}_size;
const char ${IDENTIFIER}[] = {
    ${bytes}'\\0'};
const std::size_t ${IDENTIFIER}_size = ${size};
} // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
