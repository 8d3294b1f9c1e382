// Matching a sample pattern under a mask: N/n digit, A upper-case letter,
// a lower-case letter, X/x letter or digit, E/e the sample's character, ? any.
#pragma once

#include <bitset>
#include <cstdint>

#include "state/state.h"

namespace tarnwick {

using MatchPositions = std::bitset<256>;  // bit p set: a match starts at position p

// Non-overlapping matches from left to right; true when there is one.
// A sample of another length than the mask, an empty mask or a character
// that is no mask character ends the program (callers check first).
// Checked against reference::FindMaskMatches (selection/mask_reference.h).
bool FindMaskMatches(EditorState& state, TextView mask, TextView sample, TextView text, MatchPositions& found);
// The leftmost match position, 0 when there is none.
int FirstMaskMatch(EditorState& state, TextView sample, TextView mask, TextView text);

// The class of a mask character (selection/mask.cpp).
enum MaskClass : unsigned char;

// A sample and its mask as the scans read them, made once (see
// FirstMaskMatches): the class of each mask character, the first E, the
// pivot, the order in which the bits method takes them, and the sample's
// characters as units of each width a scan has read them in.
struct MaskPlan {
  TextView sample;
  int m = 0;             // mask characters
  int read = 0;          // of them read: at most kMaxText
  int e = 0;             // the first E of the mask (1-based), 0 when there is none
  int pivot = -1;        // the mask position a scan looks for first
  bool anyOnly = false;  // every mask character is '?'
  bool byBits = false;   // no anchor, no bad character, at most 128 characters
  uint8_t made = 0;      // bit 0, 1, 2: the units of one, two, four bytes are made
  int tested = 0;        // of them not '?', in order (the rarest class first)
  unsigned char order[128];
  // For each class of characters (digits, upper, lower, letters or digits)
  // the pages of characters last asked whether they hold one beyond ASCII,
  // and the answer, as the bits method asks it text after text.
  struct AskedPages {
    int low = 1, high = 0;
    bool has = false;
  } asked[4];
  MaskClass classes[kMaxText];
  unsigned char narrow[kMaxText];
  char16_t pairs[kMaxText];
  Char values[kMaxText];
};

// The leftmost match in each of many texts for one sample and mask, the
// mask read once: In gives what FirstMaskMatch would for the text, and ends
// the program as it would, at the first text it is asked about.
class FirstMaskMatches {
 public:
  FirstMaskMatches(EditorState& state, TextView sample, TextView mask);
  int In(TextView text);

 private:
  EditorState& state_;
  TextView sample_, mask_;
  bool checked_ = false;
  MaskPlan plan_;
};

// One of the nine mask characters ? A E N X a e n x.
bool IsMaskChar(Char maskChar);
// c belongs to the class of maskChar; E, e and ? accept any character. In a
// UTF-8 locale the classes are the C library's (so Ä is upper case);
// otherwise ASCII's.
bool FitsMaskClass(Char maskChar, Char c, Charset charset = Charset::kBytes);

}  // namespace tarnwick
