#include "platform/line_editor.h"

#include <cerrno>
#include <cstdlib>

#ifdef TARNWICK_HAVE_LIBEDIT
#include <histedit.h>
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
  EditLine* el = nullptr;
  History* history = nullptr;
  HistEvent event{};
  std::string historyFile;
  std::string prompt;

  ~Impl() {
    if (el != nullptr) el_end(el);  // puts the terminal back as it found it
    if (history != nullptr) history_end(history);
  }
};

namespace {

char* PromptOf(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return static_cast<LineEditor::Impl*>(data)->prompt.data();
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
  el_set(impl_->el, EL_CLIENTDATA, impl_.get());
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

LineEditor::Result LineEditor::Read(const char* prompt, std::string& line) {
  line.clear();
  impl_->prompt = prompt;
  int count = 0;
  errno = 0;
  const char* text = el_gets(impl_->el, &count);
  if (text == nullptr || count <= 0) {
    if (errno == EINTR) {
      el_reset(impl_->el);  // the next read starts from an empty line
      return Result::kInterrupted;
    }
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
LineEditor::Result LineEditor::Read(const char*, std::string& line) {
  line.clear();
  return Result::kEnded;
}

#endif

}  // namespace tarnwick
