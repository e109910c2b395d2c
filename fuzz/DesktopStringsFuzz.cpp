// The desktop host's string tables ("KEY = text" lines with \n, \t and \\ escapes). A table is
// a data file beside the game; whatever it holds, the keys it gives are well formed and a
// table written back from them reads back the same.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "hosts/desktop/DesktopHost.h"

namespace {

// Writes a table in the file's syntax. A carriage return is kept by escaping it and ending the
// line with one more, which the reader strips.
std::string writeTable(const std::map<std::string, std::string>& table) {
    std::string file;
    for (const auto& [key, value] : table) {
        file += key + " = ";
        for (char c : value) {
            if (c == '\\')
                file += "\\\\";
            else if (c == '\n')
                file += "\\n";
            else if (c == '\r')
                file += "\\\r";
            else
                file += c;
        }
        file += "\r\n";
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string contents(fuzz::asText(data, size));
    const std::map<std::string, std::string> table = DesktopHost::parseStrings(contents);
    for (const auto& [key, value] : table) {
        FUZZ_CHECK(!key.empty() && key.front() != '#');
        FUZZ_CHECK(key.find('\n') == std::string::npos && key.find(" = ") == std::string::npos);
    }
    FUZZ_CHECK(DesktopHost::parseStrings(writeTable(table)) == table);
    return 0;
}
