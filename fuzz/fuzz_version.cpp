// The version block read from an executable: any file, ELF or not, gives a
// version of four 16-bit numbers or nothing, and never reads astray.
#include "mainwindow/version_info.h"
#include "support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzsupport::tempFile();
    fuzzsupport::writeFile(path, data, size);
    const std::string version = QV::versioninfo::readVersionBlock(path);
    if (version.empty())
        return 0;
    FUZZ_CHECK(size >= 4 && std::memcmp(data, "\177ELF", 4) == 0, "a version from a file that is not ELF");
    FUZZ_CHECK(memmem(data, size, QV::versioninfo::NoteOwner, std::strlen(QV::versioninfo::NoteOwner) + 1) != nullptr,
               "a version without the note's owner name");
    const char* p = version.c_str();
    for (int part = 0; part < 4; ++part) {
        char* end = nullptr;
        FUZZ_CHECK(*p >= '0' && *p <= '9', "version %s", version.c_str());
        const unsigned long n = std::strtoul(p, &end, 10);
        FUZZ_CHECK(n <= 0xFFFF && (*end == (part < 3 ? '.' : '\0')), "version %s", version.c_str());
        p = end + (part < 3 ? 1 : 0);
    }
    return 0;
}
