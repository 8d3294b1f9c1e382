#include "platform/batch_console.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

namespace tarnwick {

bool LocaleIsUtf8() {
  // The user's locale, so that the wide-character classes know the letters
  // of its character set too.
  if (std::setlocale(LC_ALL, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

BatchConsole::BatchConsole(std::FILE* in, std::FILE* out, std::FILE* err)
    : in_(in), out_(out), err_(err), utf8_(LocaleIsUtf8()) {
  // Listings of thousands of lines go out in large blocks.
  // The stream keeps using its buffer until the process ends, after this
  // console is gone, so the buffer lives as long as the process.
  static char buffer[1 << 16];
  std::setvbuf(out_, buffer, _IOFBF, sizeof buffer);
}

BatchConsole::~BatchConsole() { std::fflush(out_); }

void BatchConsole::Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), out_); }

void BatchConsole::EndLine() {
  std::fputc('\n', out_);
  ++row_;
}

std::string BatchConsole::ReadLine(int maxChars) {
  std::string line;
  int c;
  bool any = false;
  while ((c = getc_unlocked(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) {
    std::fflush(out_);
    throw InputEnded{};
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The echo a terminal gives: the whole typed line and its line end.
  Write(line);
  EndLine();
  if (maxChars >= 0 && static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
  return line;
}

void BatchConsole::Bell() { std::fputc('\a', out_); }

void BatchConsole::ShowMessage(std::string_view text) {
  std::fflush(out_);
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fputc('\n', err_);
  std::fflush(err_);
}

void BatchConsole::WriteError(std::string_view text) { ShowMessage(text); }

}  // namespace tarnwick
