# cmake -DPEM=key.pem -DOUT=header.h -DNAME=MACRO -P EmbedPem.cmake
# Writes a header defining MACRO as the PEM text, one string literal per line.
file(READ "${PEM}" text)
string(REPLACE "\r" "" text "${text}")
string(STRIP "${text}" text)
string(REPLACE "\n" "\\n\" \\\n  \"" lines "${text}")
file(WRITE "${OUT}.tmp" "// Generated from ${PEM}.\n#pragma once\n#define ${NAME} \\\n  \"${lines}\\n\"\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
