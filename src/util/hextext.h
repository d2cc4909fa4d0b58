#pragma once
#include <QString>
#include <cstdint>

namespace QV::util {

// A 64-bit offset as its high and low 32 bits in 8 upper-case digits each,
// one space between: 00000001 0000ABCD.
QString offsetText(int64_t offset);
// A byte in 2 upper-case digits: 0A.
QString byteText(uint8_t byte);

} // namespace QV::util
