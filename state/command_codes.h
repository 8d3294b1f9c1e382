// The command codes: what a command word looks up to in the command table,
// and what the operations ask when one operation serves several commands.
#pragma once

namespace tarnwick::code {

// clang-format off
enum : int {
  kRejected = 0,
  kL = 1, kLF = 2, kLT = 3, kLA = 4, kLP = 5, kLX = 6, kLPX = 7, kLH = 8, kLS = 9, kLSX = 10,
  kR = 11, kRA = 12, kRT = 13, kIT = 14,
  kO = 15, kA = 16, kII = 17, kC = 18, kML = 19, kMT = 20,
  kPP = 21, kIP = 22, kCP = 23,
  kS = 24, kG = 25, kD = 26, kNL = 27, kK = 28,
  kSD = 29, kSDE = 30, kSDX = 31,
  kW = 32, kE = 33, kCBC = 34,
  kX = 35, kDX = 36, kPX = 37, kSM = 38, kSME = 39, kSMA = 40,
  kSAV = 41, kSA = 42, kRES = 43, kNF = 44, kI = 45, kH = 46, kQ = 47,
  kENC = 48, kDEC = 49, kDC = 50, kEC = 51,
  kU = 52, kREDO = 53,
  kNotFound = 54,  // what a word that is in no row looks up to
};
// clang-format on

// How many codes there are, 0 and kNotFound included: the size of a command set.
inline constexpr int kCount = kNotFound + 1;

}  // namespace tarnwick::code
