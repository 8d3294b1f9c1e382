// A terminal answers a cursor-position query with ESC [ row ; column R in the
// same input as the keys. The scanner takes the answer out of that input and
// keeps every other byte, in order, as keys typed for the next reads; an
// escape sequence that turns out not to be the answer is kept as typed.
#pragma once

#include <string>

namespace tarnwick {

class CursorReplyScanner {
 public:
  // Takes one input byte; true once it completed the answer.
  bool Take(char c);
  // After a wait without an answer: a sequence begun is kept as keys.
  void GiveUp();
  int Row() const { return row_; }  // of the answer, counted from 1
  std::string& Kept() { return kept_; }

 private:
  std::string kept_;
  std::string partial_;  // a possible answer, not yet complete
  int row_ = 0;
};

}  // namespace tarnwick
