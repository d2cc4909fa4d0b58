#pragma once
#include <QString>
#include <cstdint>
#include <string>

namespace QV::util {

// The system's 8-bit code page: Windows-1252 (Latin-1 with a table for 0x80-0x9F).
QChar charFromByte(uint8_t byte);
// Whether a byte is shown as its character in the text views; others show
// as '.'.
bool isPrintable(uint8_t byte);
// Narrows one character; characters the code page lacks become '?'.
uint8_t byteFromChar(QChar c);
// Narrows a whole text, one byte per UTF-16 unit.
std::string toCodePage(const QString& text);
QString fromCodePage(const std::string& bytes);

} // namespace QV::util
