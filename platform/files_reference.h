// The plain form of the line scan of input files: one byte at a time. The
// tests check the fast form against it on random inputs; the program itself
// does not use it.
#pragma once

namespace tarnwick::reference {

// SkipOrdinary: each byte from p on compared with CR, LF and the end mark
// (code 26) in turn; the first that is one of them, or limit.
const char* SkipOrdinary(const char* p, const char* limit);

}  // namespace tarnwick::reference
