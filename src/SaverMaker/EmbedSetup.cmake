# Writes OUT, a source file that holds the setup template and its icon:
#   cmake -DTEMPLATE=... -DICON=... -DOUT=... -P EmbedSetup.cmake
file(READ "${TEMPLATE}" text)
file(READ "${ICON}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.new" "// Made from SaverSetup.nsi and the saver's icon by EmbedSetup.cmake.
#include <string>

#include \"SaverMaker/InstallerScript.h\"

namespace imagesaver::maker {
namespace {
const char kTemplate[] = R\"nsis(${text})nsis\";
const unsigned char kIcon[] = {
${bytes}};
}  // namespace

const char* SetupTemplate() { return kTemplate; }
std::string SetupIcon() { return std::string(reinterpret_cast<const char*>(kIcon), sizeof kIcon); }

}  // namespace imagesaver::maker
")
# Unchanged contents leave the file as it is, so nothing rebuilds.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
