#include "platform/batch_console.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/signals.h"

namespace tarnwick {

bool LocaleIsUtf8() {
  // The user's locale, so that the wide-character classes know the letters
  // of its character set too, and the system's error texts speak its
  // language. Nothing else here depends on the locale: taking only these
  // two parts spares every start the loading of the other ten.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  std::setlocale(LC_MESSAGES, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

BatchConsole::BatchConsole(std::FILE* in, std::FILE* out, std::FILE* err)
    : in_(fileno(in)), out_(out), err_(err), utf8_(LocaleIsUtf8()) {
  // Listings of thousands of lines go out in large blocks.
  // The stream keeps using its buffer until the process ends, after this
  // console is gone, so the buffer lives as long as the process.
  static char buffer[1 << 16];
  std::setvbuf(out_, buffer, _IOFBF, sizeof buffer);
}

BatchConsole::~BatchConsole() {
  if (!outputLost_) std::fflush(out_);
}

void BatchConsole::Put(std::string_view text) {
  if (outputLost_) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::ferror(out_)) outputLost_ = true;
}

void BatchConsole::Write(std::string_view text) {
  Put(text);
  NoteWritten(text);
}

void BatchConsole::EndLine() {
  // One character: putc, without fwrite's work for a block.
  if (!outputLost_ && (std::putc('\n', out_) == EOF || std::ferror(out_))) outputLost_ = true;
  NoteLineEnd();
  ++row_;
}

void BatchConsole::WriteLines(std::string_view text, int count) {
  Put(text);
  NoteLineEnd();
  row_ += count;
}

bool BatchConsole::Take(int maxChars, std::string& line, bool interruptEnds) {
  const std::size_t keep = maxChars > 0 ? static_cast<std::size_t>(maxChars) : 0;
  for (;;) {
    // A signal that ends the program is acted on before the next line is
    // served, also when that line has long been read into the buffer.
    if (!EndSignal()) {
      // The echo a terminal gives: the whole typed line and its line end,
      // passed on as it is read.
      const LineReader::Result result = in_.Read(keep, line, [this](std::string_view part) {
        if (!quiet_) Put(part);
      });
      if (result == LineReader::Result::kLine) break;
      if (result == LineReader::Result::kInterrupted && !EndSignal()) {
        TakeInterruptSignal();
        if (interruptEnds) {
          EndLine();
          return false;
        }
        if (!quiet_ || !WrittenOnLine().empty()) ShowPromptAgain();
        continue;
      }
    }
    if (!outputLost_) std::fflush(out_);
    throw InputEnded{EndSignal()};
  }
  NoteLineRead();
  // Quiet, only a question's text needs its line ended.
  if (!quiet_ || !WrittenOnLine().empty()) EndLine();
  return true;
}

std::string BatchConsole::ReadCommandLine(std::string_view prompt, int maxChars) {
  if (!quiet_) return Console::ReadCommandLine(prompt, maxChars);
  return ReadLine(maxChars);
}

std::string BatchConsole::ReadLine(int maxChars) {
  std::string line;
  Take(maxChars, line, false);
  return line;
}

bool BatchConsole::ReadLineOrInterrupt(int maxChars, std::string& line) { return Take(maxChars, line, true); }

void BatchConsole::Bell() { Put("\a"); }

bool BatchConsole::TakeInterrupt() { return TakeInterruptSignal(); }

bool BatchConsole::OutputLost() {
  if (!outputLost_ && std::fflush(out_) != 0) outputLost_ = true;
  return outputLost_;
}

void BatchConsole::ShowMessage(std::string_view text) {
  if (!outputLost_ && std::fflush(out_) != 0) outputLost_ = true;
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fputc('\n', err_);
  std::fflush(err_);
}

void BatchConsole::WriteError(std::string_view text) { ShowMessage(text); }

}  // namespace tarnwick
