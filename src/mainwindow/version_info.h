#pragma once
// Facts about the program's own files: its version block and its help page.
#include <cstdint>
#include <string>

namespace QV::versioninfo {

// The owner name and type of the note that carries the program's version.
inline constexpr const char* NoteOwner = "Vexilator";
inline constexpr uint32_t NoteType = 1;

// The file version of an executable as "a.b.c.d" (each part an unsigned
// 16-bit number), or "" when the file has no readable version block.
std::string readVersionBlock(const std::string& exePath);

// The help page beside an executable: <its folder>/Help/help.html.
std::string helpPagePath(const std::string& exePath);

} // namespace QV::versioninfo
