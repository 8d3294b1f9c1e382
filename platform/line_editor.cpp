#include "platform/line_editor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <utility>

#ifdef TARNWICK_HAVE_LIBEDIT
#include <histedit.h>
#include <unistd.h>

#include "platform/signals.h"
#endif

namespace tarnwick {

std::string DefaultHistoryFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "";
  return std::string(home) + "/.tarnwick_history";
}

#ifdef TARNWICK_HAVE_LIBEDIT

bool LineEditingBuiltIn() { return true; }

struct LineEditor::Impl {
  // Why the last read of a character gave none.
  enum class Stop { kNone, kSignal, kEnded };

  EditLine* el = nullptr;
  History* history = nullptr;
  HistEvent event{};
  std::string historyFile;
  std::string prompt;
  int fd = -1;
  std::string* typedAhead = nullptr;  // keys to take before the terminal's, during a read
  Stop stop = Stop::kNone;
  std::function<bool()> takeStop;
  std::FILE* out = nullptr;

  ~Impl() {
    if (el != nullptr) el_end(el);  // puts the terminal back as it found it
    if (history != nullptr) history_end(history);
  }
};

namespace {

LineEditor::Impl& ImplOf(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return *static_cast<LineEditor::Impl*>(data);
}

char* PromptOf(EditLine* el) { return ImplOf(el).prompt.data(); }

// After a stop the terminal is the line editor's again: back to its own
// modes, and the prompt and the line redrawn from the start of the screen
// line.
void SetUpAgain(EditLine* el) {
  el_set(el, EL_PREP_TERM, 0);
  el_set(el, EL_PREP_TERM, 1);
  std::fputs("\r\x1b[K", ImplOf(el).out);
  el_set(el, EL_REFRESH);
}

// libedit's own reading retries a read that a signal interrupted, and with
// text typed it may hand back the part line as if finished. This one waits
// with the signals let in only while waiting, so a noted signal always ends
// the read: it gives no character and says why, and el_gets returns.
// Keys typed ahead come first. Bytes are put together into characters the
// way libedit does: an invalid sequence is dropped.
int GetCharacter(EditLine* el, wchar_t* out) {
  using Stop = LineEditor::Impl::Stop;
  LineEditor::Impl& impl = ImplOf(el);
  char bytes[MB_LEN_MAX];
  std::size_t count = 0;
  for (;;) {
    char c = 0;
    if (impl.typedAhead != nullptr && !impl.typedAhead->empty()) {
      c = impl.typedAhead->front();
      impl.typedAhead->erase(0, 1);
    } else {
      if (!WaitReadable(impl.fd)) {
        if (EndSignal() == 0 && impl.takeStop && impl.takeStop()) {
          SetUpAgain(el);
          continue;
        }
        impl.stop = Stop::kSignal;
        errno = EINTR;
        return -1;
      }
      const ssize_t n = read(impl.fd, &c, 1);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {  // end of input, or the terminal is gone (EIO)
        impl.stop = Stop::kEnded;
        return n == 0 ? 0 : -1;
      }
    }
    bytes[count++] = c;
    for (;;) {
      std::mbstate_t state{};
      wchar_t wide = 0;
      const std::size_t used = std::mbrtowc(&wide, bytes, count, &state);
      if (used == static_cast<std::size_t>(-2) && count < sizeof bytes) break;  // needs more bytes
      if (used != static_cast<std::size_t>(-1) && used != static_cast<std::size_t>(-2)) {
        *out = wide;
        return 1;
      }
      // Invalid: the last byte may begin the next character.
      if (count == 1) {
        count = 0;
        break;
      }
      bytes[0] = bytes[count - 1];
      count = 1;
    }
  }
}

}  // namespace

LineEditor::LineEditor(std::FILE* in, std::FILE* out, std::FILE* err, const std::string& historyFile)
    : impl_(std::make_unique<Impl>()) {
  impl_->historyFile = historyFile;
  impl_->history = history_init();
  if (impl_->history == nullptr) return;
  history(impl_->history, &impl_->event, H_SETSIZE, kHistoryLines);
  history(impl_->history, &impl_->event, H_SETUNIQUE, 1);  // a line repeated at once is kept once
  // A missing or unreadable history file is an empty history.
  if (!historyFile.empty()) history(impl_->history, &impl_->event, H_LOAD, historyFile.c_str());
  impl_->el = el_init("tarnwick", in, out, err);
  if (impl_->el == nullptr) return;
  impl_->fd = fileno(in);
  impl_->out = out;
  el_set(impl_->el, EL_CLIENTDATA, impl_.get());
  el_set(impl_->el, EL_GETCFN, GetCharacter);
  el_set(impl_->el, EL_PROMPT, PromptOf);
  el_set(impl_->el, EL_EDITOR, "emacs");
  el_set(impl_->el, EL_HIST, history, impl_->history);
  el_set(impl_->el, EL_BIND, "^R", "em-inc-search-prev", nullptr);
  // The program's own signal handling stays in charge: libedit installs none.
  el_set(impl_->el, EL_SIGNAL, 0);
  el_source(impl_->el, nullptr);  // the user's ~/.editrc, if any
}

LineEditor::~LineEditor() = default;

bool LineEditor::Available() const { return impl_->el != nullptr && impl_->history != nullptr; }

void LineEditor::OnStop(std::function<bool()> takeStop) { impl_->takeStop = std::move(takeStop); }

LineEditor::Result LineEditor::Read(const char* prompt, std::string& line, std::string* typedAhead) {
  line.clear();
  impl_->prompt = prompt;
  impl_->typedAhead = typedAhead;
  impl_->stop = Impl::Stop::kNone;
  // The window may have changed size since the last line: libedit then
  // wraps long lines at the new width.
  el_resize(impl_->el);
  int count = 0;
  const char* text = el_gets(impl_->el, &count);
  impl_->typedAhead = nullptr;
  if (impl_->stop != Impl::Stop::kNone || text == nullptr || count <= 0) {
    // Whatever was typed is dropped, unrun and out of the history: the next
    // read starts from an empty line.
    el_reset(impl_->el);
    if (impl_->stop == Impl::Stop::kSignal && EndSignal() == 0) return Result::kInterrupted;
    return Result::kEnded;
  }
  line.assign(text, static_cast<std::size_t>(count));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find_first_not_of(" \t") != std::string::npos) {
    history(impl_->history, &impl_->event, H_ENTER, line.c_str());
    // Written at once, so that every way out of the program keeps it.
    if (!impl_->historyFile.empty()) history(impl_->history, &impl_->event, H_SAVE, impl_->historyFile.c_str());
  }
  return Result::kLine;
}

#else

bool LineEditingBuiltIn() { return false; }

struct LineEditor::Impl {};

LineEditor::LineEditor(std::FILE*, std::FILE*, std::FILE*, const std::string&) {}
LineEditor::~LineEditor() = default;
bool LineEditor::Available() const { return false; }
void LineEditor::OnStop(std::function<bool()>) {}
LineEditor::Result LineEditor::Read(const char*, std::string& line, std::string*) {
  line.clear();
  return Result::kEnded;
}

#endif

}  // namespace tarnwick
