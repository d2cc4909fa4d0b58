/*
 * Finds the program's version in an ELF executable's note sections and locates the help page
 * beside it. readVersionBlock checks the identification bytes, accepts only this machine's byte
 * order and picks the 32- or 64-bit layout. versionFromElf then walks the section headers and
 * hands each note section of acceptable size to versionFromNotes, which looks for a record with
 * the program's owner and type. Every file access goes through Reader, which refuses reads outside
 * the file, so a bad field ends in an empty result.
 */
#include "mainwindow/version_info.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace QV::versioninfo {

namespace {

// Bounded, checked reads from the file: a damaged or hostile executable
// yields no version, never a crash.
class Reader {
public:
    explicit Reader(const std::string& path)
        : in_(path, std::ios::binary)
    {
        if (in_) {
            in_.seekg(0, std::ios::end);
            // The size bounds every later read. If the stream failed to open, size_ stays 0 and
            // any read of a nonzero count fails.
            size_ = static_cast<uint64_t>(in_.tellg());
        }
    }
    bool ok() const { return static_cast<bool>(in_); }

    bool read(uint64_t offset, void* out, uint64_t count)
    {
        // Written as a subtraction so that offset + count cannot wrap around.
        if (offset > size_ || count > size_ - offset)
            return false;
        // A previous short read leaves the stream failed, and clearing lets each read start
        // afresh.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

constexpr uint64_t MaxNoteSection = 1 << 16;
constexpr uint32_t MaxSections = 1 << 16;

uint32_t align4(uint32_t n) { return (n + 3u) & ~3u; }

// The version words from one note section, or "" when it holds none of ours.
std::string versionFromNotes(const std::vector<unsigned char>& notes)
{
    // Counts the terminating zero, as a note's name size does: 10 for "Vexilator".
    const size_t ownerLength = std::strlen(NoteOwner) + 1;
    size_t at = 0;
    while (notes.size() - at >= 12) {
        uint32_t header[3];
        std::memcpy(header, notes.data() + at, sizeof header);
        const uint32_t nameSize = header[0], descSize = header[1], type = header[2];
        at += 12;
        const uint64_t nameSpan = align4(nameSize), descSpan = align4(descSize);
        // Raw sizes are checked before their rounded spans are trusted. align4 of a size near 2^32
        // wraps, for example 0xFFFFFFFE becomes 0, which would let a bad record pass.
        if (nameSize > notes.size() || descSize > notes.size() || nameSpan + descSpan > notes.size() - at)
            return {};
        const unsigned char* name = notes.data() + at;
        const unsigned char* desc = name + nameSpan;
        at += nameSpan + descSpan;
        if (type != NoteType || nameSize != ownerLength || std::memcmp(name, NoteOwner, ownerLength) != 0)
            continue;
        if (descSize < 8)
            return {};
        uint32_t words[2];
        std::memcpy(words, desc, sizeof words);
        return std::to_string(words[0] >> 16) + "." + std::to_string(words[0] & 0xFFFF) + "."
            + std::to_string(words[1] >> 16) + "." + std::to_string(words[1] & 0xFFFF);
    }
    return {};
}

template <class Ehdr, class Shdr>
std::string versionFromElf(Reader& file)
{
    Ehdr header;
    // A section header size other than this layout's, or no section table at all, leaves nothing
    // to read.
    if (!file.read(0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) || header.e_shoff == 0)
        return {};
    uint64_t count = header.e_shnum;
    if (count == 0) {
        // More sections than the header can count: the first section holds it.
        Shdr first;
        if (!file.read(header.e_shoff, &first, sizeof first))
            return {};
        count = first.sh_size;
    }
    if (count > MaxSections)
        return {};
    for (uint64_t i = 0; i < count; ++i) {
        Shdr section;
        if (!file.read(header.e_shoff + i * sizeof(Shdr), &section, sizeof section))
            return {};
        // Empty and oversized note sections are skipped rather than ending the search. The first
        // note section that yields a version wins.
        if (section.sh_type != SHT_NOTE || section.sh_size == 0 || section.sh_size > MaxNoteSection)
            continue;
        std::vector<unsigned char> notes(section.sh_size);
        if (!file.read(section.sh_offset, notes.data(), notes.size()))
            continue;
        std::string version = versionFromNotes(notes);
        if (!version.empty())
            return version;
    }
    return {};
}

} // namespace

std::string readVersionBlock(const std::string& exePath)
{
    Reader file(exePath);
    if (!file.ok())
        return {};
    unsigned char ident[EI_NIDENT];
    if (!file.read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {};
    // Only files of this machine's byte order are read.
    const unsigned char nativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != nativeOrder)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64)
        return versionFromElf<Elf64_Ehdr, Elf64_Shdr>(file);
    if (ident[EI_CLASS] == ELFCLASS32)
        return versionFromElf<Elf32_Ehdr, Elf32_Shdr>(file);
    return {};
}

std::string helpPagePath(const std::string& exePath)
{
    const auto slash = exePath.find_last_of('/');
    // "/usr/bin/vex" gives "/usr/bin/Help/help.html", and a bare "vex" gives "./Help/help.html".
    const std::string folder = slash == std::string::npos ? std::string("./") : exePath.substr(0, slash + 1);
    return folder + "Help/help.html";
}

} // namespace QV::versioninfo
