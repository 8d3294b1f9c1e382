// The in-memory index of the help file: one entry per line from the first
// "^" line on, each with its shown text (columns 1-74) and keyword field
// (columns 75-94).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace tarnwick {

constexpr int kMaxHelpEntries = 1095;  // MaxDocStrs
constexpr const char* kHelpFileName = "tarnwick.hlp";

struct HelpEntry {
  std::optional<std::string> text;  // none when the shown text is empty
  KeywordText keyword;
};

struct HelpIndex {
  std::vector<std::unique_ptr<HelpEntry>> entries;  // entry i is entries[i-1]
  int Count() const { return static_cast<int>(entries.size()); }
};

}  // namespace tarnwick
