// The plain forms of the text fast paths: one byte or one character at a
// time, as the rules read. The tests check the fast forms against these on
// random inputs; the program itself does not use them.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tarnwick::reference {

// AssignDecoded: each character decoded in turn by the UTF-8 rules (in
// kBytes, each byte one character), cut to the capacity of text; gives how
// many of the bytes the stored characters take.
std::size_t AssignDecoded(TextBase& text, std::string_view bytes, Charset charset);
// EncodeTo: each character put by PutEncoded in turn.
char* EncodeTo(TextView s, char* out);
// TextView::find of a text: every place from pos in turn, character by character.
std::size_t Find(TextView s, TextView t, std::size_t pos);

}  // namespace tarnwick::reference
