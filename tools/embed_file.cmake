# Writes a C++ source defining `std::string_view tools::<SYMBOL>()` that returns
# the bytes of INPUT, so that a data file becomes part of the program.
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=Name -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 24 bytes keep the generated file readable in an editor.
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
cmake_path(GET INPUT FILENAME name)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${name} at build time; edit that file instead.
#include <string_view>

namespace tools {
namespace {
// One zero byte after the data, so that an empty file still makes an array.
constexpr unsigned char kBytes[] = {
${bytes}0x00};
}  // namespace

std::string_view ${SYMBOL}() { return {reinterpret_cast<const char*>(kBytes), ${size}}; }

}  // namespace tools
")
# Rewriting an unchanged source would rebuild the library for nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
