/*
 * Bytes that still fit ESC [ digits ; digits R wait in partial_; a misfit or GiveUp moves them to
 * kept_, so typed order survives.
 */
#include "platform/cursor_reply.h"

namespace tarnwick {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::size_t kLongestAnswer = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CursorReplyScanner::Take(char c) {
  if (partial_.empty()) {
    if (c == kEscape)
      partial_.push_back(c);
    else
      kept_.push_back(c);
    return false;
  }
  const std::size_t semicolon = partial_.find(';');
  bool fits;
  if (partial_.size() == 1) {
    fits = c == '[';
  } else if (IsDigit(c)) {
    fits = partial_.size() < kLongestAnswer;
  } else if (c == ';') {
    fits = semicolon == std::string::npos && IsDigit(partial_.back());
  } else if (c == 'R') {
    if (semicolon != std::string::npos && IsDigit(partial_.back())) {
      row_ = 0;
      // The row's digits start at index 2, behind ESC and [: for ESC [ 12 ; 5 R row_ becomes 1,
      // then 12.
      for (std::size_t i = 2; i < semicolon; ++i) row_ = row_ * 10 + (partial_[i] - '0');
      partial_.clear();
      return true;
    }
    fits = false;
  } else {
    fits = false;
  }
  if (fits) {
    partial_.push_back(c);
    return false;
  }
  // Not the answer after all: what looked like it was typed.
  kept_ += partial_;
  partial_.clear();
  // With partial_ now empty the byte is judged afresh, one call deep: an ESC here begins a new
  // sequence.
  return Take(c);
}

void CursorReplyScanner::GiveUp() {
  kept_ += partial_;
  partial_.clear();
}

}  // namespace tarnwick
