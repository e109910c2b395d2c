// A game's record (a file of its own, and the tail of the resume file). Whatever the reader
// accepts is written back as a text that reads back as the same record, and writing that is a
// fixed point; a refusal names a line of the text. (Another spelling of the same number, such
// as a float's nearby decimal, reads as that number: the text need not come back byte for byte.)
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "resume/GameRecord.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::asText(data, size));
    resume::ParseError error;
    const auto record = resume::parseRecord(text, error);
    if (!record) {
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(error.line >= 1 && error.line <= lines + 1);
        FUZZ_CHECK(!error.message.empty());
        return 0;
    }
    const std::string written = resume::writeRecord(*record);
    resume::ParseError again;
    const auto reread = resume::parseRecord(written, again);
    FUZZ_CHECK(reread && *reread == *record);
    FUZZ_CHECK(resume::writeRecord(*reread) == written);
    return 0;
}
