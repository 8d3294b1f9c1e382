// Benchmark driver for bench/run: generates the bench files, times the editor
// and its peer tools without a shell in between (fork, exec, wait4), measures
// the floor (one warm pass over the table's memory, a plain durable write),
// the marginal cost of one more command, the memory after many changes with
// undo kept and a listing on a pseudo-terminal, counts instructions with
// callgrind when valgrind is present, and prints one table a kind with the
// targets.
//
//   driver [--quick] [--no-callgrind] [--only SUBSTRING] [--durable-write PROGRAM] PROGRAM WORKDIR
//   driver --generate DIR   (writes the bench files to DIR/ascii and DIR/utf8)
//
// --quick takes 5 runs a figure instead of 11, a shorter marginal span and
// no callgrind. --only keeps the cases whose name in either table holds the
// text (the figures below the tables are named "ENC x250, undo kept" and
// "LA on a terminal"). --durable-write names the floor program built from
// bench/durable_write.c; without it the floor is not measured.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTableLines = 16380;
constexpr int kMaxNewLines = 41;  // the NL file leaves room for this many
constexpr int kWhole = -1;        // a whole run rather than n units

// ---------------------------------------------------------------- files

// A fixed generator, so every machine builds the same bytes.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One character that is not a blank: printable ASCII, or for the UTF-8 file
// a mix of ASCII, accented Latin and Cyrillic letters.
void AppendVisible(std::string& out, Random& rng, bool utf8) {
  if (!utf8) {
    out += static_cast<char>(33 + rng.Below(94));
    return;
  }
  static const char32_t kAccented[] = U"áàâäãåçéèêëíìîïñóòôöõúùûüýÿßæøœÁÀÂÄÇÉÈÊËÍÎÏÑÓÔÖÚÙÛÜ";
  constexpr int kAccentedCount = sizeof(kAccented) / sizeof(kAccented[0]) - 1;
  int pick = rng.Below(100);
  if (pick < 35) {
    out += static_cast<char>(33 + rng.Below(94));
  } else if (pick < 60) {
    AppendUtf8(out, kAccented[rng.Below(kAccentedCount)]);
  } else {
    AppendUtf8(out, 0x410 + rng.Below(64));  // А..я
  }
}

enum class Shape { kPlain, kPadded, kTabs };

// One line of 40 to 160 characters, a blank about every sixth character,
// starting with two characters that are not blanks and ending with one.
// Padded lines have runs of 1 to 12 blanks instead; tabbed lines have a tab
// instead of the first and some other blanks and stay within 160 columns
// once expanded.
std::string MakeLine(Random& rng, bool utf8, Shape shape) {
  int length = 40 + rng.Below(121);
  std::string line;
  int column = 0;  // columns so far, tabs expanded at 8
  bool blankAllowed = false;
  bool tabbed = false;  // the first gap of a tabbed line is a tab, so RT visits it
  while (column < length - 1) {
    if (blankAllowed && column >= 2 && rng.Below(6) == 0) {
      if (shape == Shape::kPadded) {
        int run = 1 + rng.Below(12);
        if (column + run > length - 1) run = length - 1 - column;
        line.append(static_cast<size_t>(run), ' ');
        column += run;
      } else if (shape == Shape::kTabs && (!tabbed || rng.Below(2) == 0)) {
        int next = (column / 8 + 1) * 8;
        if (next > length - 1) break;
        line += '\t';
        column = next;
        tabbed = true;
      } else {
        line += ' ';
        ++column;
      }
      blankAllowed = false;
      continue;
    }
    AppendVisible(line, rng, utf8);
    ++column;
    blankAllowed = true;
  }
  AppendVisible(line, rng, utf8);
  return line;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(2);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes full.txt, padded.txt, tabs.txt and nl.txt (a table with room for
// the new lines of NL) of one kind into dir.
void Generate(const std::string& dir, bool utf8) {
  for (Shape shape : {Shape::kPlain, Shape::kPadded, Shape::kTabs}) {
    Random rng(utf8 ? 0x75746638 : 0x61736369);
    std::string bytes, nl;
    for (int i = 0; i < kTableLines; ++i) {
      std::string line = MakeLine(rng, utf8, shape) + "\r\n";
      bytes += line;
      if (i < kTableLines - kMaxNewLines) nl += line;
    }
    const char* name = shape == Shape::kPlain ? "full.txt" : shape == Shape::kPadded ? "padded.txt" : "tabs.txt";
    WriteFile(dir + "/" + name, bytes);
    if (shape == Shape::kPlain) WriteFile(dir + "/nl.txt", nl);
  }
}

// The memory of the editor's table of a file: every line a record of
// kRecordBytes (its fields, its text's header and room for 160 bytes of
// text) and its pointer in the table; a text stored in more bytes than that
// room (on the UTF-8 table: characters times the bytes its widest one needs,
// 1 below U+0080, 2 below U+10000, else 4) lives in a block of its own, room
// for a multiple of 16 characters.
constexpr size_t kRecordBytes = 192, kRecordTextRoom = 160, kPointerBytes = 8;

size_t TableMemoryBytes(const std::string& bytes, bool utf8) {
  size_t total = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end > at && bytes[end - 1] == '\r' ? end - 1 : end;
    size_t chars = stop - at;
    int width = 1;
    if (utf8) {
      chars = 0;
      for (size_t i = at; i < stop; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) == 0x80) continue;  // continues a character
        ++chars;
        // A lead byte tells the length, and so the range, of its character.
        if (b >= 0xF0)
          width = 4;
        else if (b >= 0xC0)
          width = std::max(width, 2);
      }
    }
    total += kRecordBytes + kPointerBytes;
    if (chars * static_cast<size_t>(width) > kRecordTextRoom)
      total += (chars + 15) / 16 * 16 * static_cast<size_t>(width);
    at = end + 1;
  }
  return total;
}

// ---------------------------------------------------------------- running

struct RunResult {
  double seconds = 0;
  long maxRssKb = 0;
  int status = 0;
};

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

std::vector<char*> Arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Runs argv in dir with stdin and stdout redirected (empty: /dev/null) and
// stderr to errPath (empty: /dev/null); the time is from fork to the end of
// the child.
RunResult Run(const std::vector<std::string>& argv, const std::string& dir, const std::string& inPath,
              const std::string& outPath, const std::string& errPath = "", const char* locale = nullptr) {
  std::vector<char*> args = Arguments(argv);
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(inPath.empty() ? "/dev/null" : inPath.c_str(), O_RDONLY);
    int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (locale) setenv("LC_ALL", locale, 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) {
    std::perror("fork");
    std::exit(2);
  }
  RunResult r;
  r.seconds = Now() - start;
  r.maxRssKb = usage.ru_maxrss;
  r.status = StatusOf(status);
  return r;
}

// The durable end of a save, done by the driver itself right after a peer
// has written temporary: the temporary synced, renamed over target, and
// their directory synced. Gives 0, or the errno of the step that failed.
int MakeDurable(const std::string& temporary, const std::string& target, const std::string& dir) {
  int file = open(temporary.c_str(), O_RDONLY);
  if (file < 0) return errno;
  int error = fsync(file) == 0 ? 0 : errno;
  close(file);
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) return error;
  int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0) return errno;
  error = fsync(directory) == 0 ? 0 : errno;
  close(directory);
  return error;
}

// What a program wrote onto a pseudo-terminal, and how long it took.
struct TerminalRun {
  double seconds = 0;
  int status = 0;
  std::string screen;  // every byte read from the terminal
};

// One step of a session on a terminal: when the text shows (after the
// previous step's), the keys are typed.
struct TerminalStep {
  std::string awaited;
  std::string keys;
};

// Runs argv in dir on a new pseudo-terminal of 200 columns and 50 rows that
// is its controlling terminal and its stdin, stdout and stderr, with TERM,
// HOME and the locale set. The parent drains the terminal as fast as it can
// and types each step's keys once its text has shown; the time is from fork
// to the end of the child with everything it wrote read. A child that shows
// nothing for 30 seconds is killed.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& dir,
                          const std::vector<TerminalStep>& steps, const char* locale) {
  TerminalRun r;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
    std::perror("pseudo-terminal");
    std::exit(2);
  }
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 200;
  ioctl(master, TIOCSWINSZ, &size);
  std::vector<char*> args = Arguments(argv);
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || chdir(dir.c_str()) != 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    setenv("TERM", "xterm", 1);
    setenv("HOME", dir.c_str(), 1);  // the line editor's history goes there
    if (locale) setenv("LC_ALL", locale, 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  size_t step = 0, from = 0;  // the next step, and where its text may start
  char buffer[1 << 16];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 30000) == 0) {
      kill(pid, SIGKILL);
      break;
    }
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: every writer on the terminal's side is gone
    size_t before = r.screen.size();
    r.screen.append(buffer, static_cast<size_t>(n));
    while (step < steps.size()) {
      const std::string& awaited = steps[step].awaited;
      size_t at = r.screen.find(awaited, std::max(from, before > awaited.size() ? before - awaited.size() : 0));
      if (at == std::string::npos) break;
      from = at + awaited.size();
      before = from;
      if (write(master, steps[step].keys.data(), steps[step].keys.size()) < 0) std::perror("typing");
      ++step;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.seconds = Now() - start;
  r.status = StatusOf(status);
  close(master);
  return r;
}

// Copies without holding the file: the driver's own memory, inherited by a
// child until it execs, would otherwise count in the child's peak.
void CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buffer[1 << 16];
  ssize_t got = 0;
  while (in >= 0 && out >= 0 && (got = read(in, buffer, sizeof buffer)) > 0) {
    if (write(out, buffer, static_cast<size_t>(got)) != got) got = -1;
    if (got < 0) break;
  }
  if (in < 0 || out < 0 || got < 0) {
    std::cerr << "cannot copy " << from << " to " << to << "\n";
    std::exit(2);
  }
  close(in);
  close(out);
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  double pos = q * (v.size() - 1);
  size_t lo = static_cast<size_t>(pos);
  size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - lo);
}

// The order of n things in one turn of many: turned by one each turn and
// reversed every n rounds, so that each comes first and last alike (with
// three, every order once in six rounds).
std::vector<size_t> Order(size_t n, int turn) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = (i + static_cast<size_t>(turn)) % n;
  if (static_cast<size_t>(turn) / n % 2) std::reverse(order.begin(), order.end());
  return order;
}

// A median with its quartiles.
struct Spread {
  double median = NAN, lo = NAN, hi = NAN;
};

Spread Summarize(const std::vector<double>& v) { return {Median(v), Quantile(v, 0.25), Quantile(v, 0.75)}; }

// ---------------------------------------------------------------- floor

// Reads every 64-bit word once. Not inlined, and the caller tells the
// compiler that memory may have changed, so no pass can be dropped or merged.
__attribute__((noinline)) uint64_t SumWords(const uint64_t* words, size_t count) {
  uint64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += words[i];
  return sum;
}

// One warm pass over a buffer of the table's size: the buffer is touched
// once, then read whole passes times; the median time of one pass.
double PassSeconds(size_t bytes, int passes) {
  std::vector<uint64_t> words((bytes + 7) / 8);
  for (size_t i = 0; i < words.size(); ++i) words[i] = i * 0x9e3779b97f4a7c15ULL;
  std::vector<double> times;
  volatile uint64_t sink = 0;
  for (int i = 0; i < passes; ++i) {
    asm volatile("" : : "r"(words.data()) : "memory");
    double start = Now();
    uint64_t sum = SumWords(words.data(), words.size());
    times.push_back(Now() - start);
    sink = sink + sum;
  }
  return Median(times);
}

// The write calls (write and writev) a program made, from strace -c's
// summary in path; -1 when there is none.
long WriteCalls(const std::string& path) {
  std::ifstream in(path);
  long calls = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // % time, seconds, usecs/call, calls, [errors,] syscall
    if (w.size() >= 5 && (w.back() == "write" || w.back() == "writev"))
      calls = std::max(calls, 0L) + std::atol(w[3].c_str());
  }
  return calls;
}

// ---------------------------------------------------------------- cases

// A file kind: its locale and the texts the cases search for in it.
struct Kind {
  std::string name;
  std::string title;
  const char* locale;
  std::string search;      // a two-character text in about one line of 150
  std::string rFrom, rTo;  // a character in many lines and its replacement
  std::string raFrom, raTo;
  std::vector<std::string> hide;  // LX commands that hide about half the lines
  bool utf8 = false;              // the UTF-8 file: peers that count characters
};

struct Case {
  std::string name;
  std::string file;                // full, padded, tabs or nl
  std::vector<std::string> setup;  // typed once after loading
  std::vector<std::string> unit;   // the commands measured, repeated
  int perUnit = 1;                 // commands a unit counts for
  bool repeatable = true;          // false: sessions of 1 and 0 units
  bool save = true;                // SAV before Q
  bool alwaysLists = false;        // lists whatever the echo setting
  std::vector<std::string> peer;   // {in} is the input file, {out} the result
  bool peerToFile = true;          // the peer's stdout is its result
  bool compare = false;            // saved file and peer result agree?
  bool floor = false;              // also timed against the durable-write floor
};

// The peers run in their byte mode (in a UTF-8 locale GNU sed and grep take
// 10 to 300 times longer on these patterns). On the UTF-8 file a window
// counts characters all the same: one character is a byte that does not
// continue a sequence followed by the bytes that continue it.
std::string Window(const Kind& k, int textLength) {
  std::string one = k.utf8 ? "([\x01-\x7f\xc0-\xff][\x80-\xbf]*)" : ".";
  return "^" + one + "{0," + std::to_string(70 - textLength) + "}";
}

// A peer that counts characters on the UTF-8 file, where awk here counts
// bytes: perl reading and writing UTF-8, with its stable sort.
std::vector<std::string> Perl(const std::string& program) {
  return {"perl", "-CSD", "-Mutf8", "-Msort=stable", "-ne", program, "{in}"};
}

// An awk program that puts the first two characters of each line, given by
// moved, in place of the first blank in its window (the lines start with two
// characters that are not blanks). A sed expression with groups doing this
// takes four times as long.
std::string MoveAfterBlank(const std::string& moved) {
  return "BEGIN { RS = ORS = \"\\r\\n\" } { p = index(substr($0, 1, 70), \" \");"
         " if (p > 2) $0 = substr($0, 3, p - 3) " +
         moved + " substr($0, p + 1); print }";
}

// The same in perl: the line keeps its line end.
std::string PerlMoveAfterBlank(const std::string& moved) {
  return "my $p = index(substr($_, 0, 70), \" \"); $_ = substr($_, 2, $p - 2) . " + moved +
         " . substr($_, $p + 1) if $p > 1; print";
}

// A stable sort on count characters from 0-based position from.
std::string SortBy(int from, int count) {
  std::string key = "substr($a, " + std::to_string(from) + ", " + std::to_string(count) + ") cmp substr($b, " +
                    std::to_string(from) + ", " + std::to_string(count) + ")";
  return "push @l, $_; END { print sort { " + key + " } @l }";
}

std::vector<Case> Cases(const Kind& k) {
  const std::string sortTab = "\x01";  // a separator no line holds: the key is in the whole line
  std::vector<Case> cases;
  auto add = [&](Case c) { cases.push_back(std::move(c)); };
  // The byte-counting peer on the ASCII file, the character-counting one on the UTF-8 file.
  auto pick = [&](std::vector<std::string> bytes, const std::string& perl) { return k.utf8 ? Perl(perl) : bytes; };
  const std::string ruler = "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70";
  // clang-format off
  add({.name = "load+SAV+Q", .file = "full", .unit = {}, .repeatable = false,
       .peer = {"cp", "{in}", "{out}"}, .peerToFile = false, .compare = true, .floor = true});
  add({.name = "LA", .file = "full", .unit = {"LA"}, .save = false, .alwaysLists = true,
       .peer = pick({"awk", "BEGIN { RS = \"\\r\\n\"; f = sprintf(\"%70s\", \"\"); gsub(/ /, \"-\", f) }"
                            " { t = substr($0, 1, 70); printf \"%5d %s%s\\n\", NR, t, substr(f, 1, 70 - length(t)) }"
                            " END { print \"" + ruler + "\" }",
                     "{in}"},
                    "BEGIN { $/ = \"\\r\\n\" } chomp; my $t = substr($_, 0, 70);"
                    " printf \"%5d %s%s\\n\", $., $t, \"-\" x (70 - length $t); END { print \"" + ruler + "\\n\" }")});
  add({.name = "L /" + k.search + "/", .file = "full", .unit = {"L /" + k.search + "/"}, .save = false,
       .alwaysLists = true, .peer = {"grep", "-n", "-E", Window(k, 2) + k.search, "{in}"}});
  add({.name = "LP /A12/ANN/", .file = "full", .unit = {"LP /A12/ANN/"}, .save = false, .alwaysLists = true,
       .peer = pick({"grep", "-n", "-E", Window(k, 3) + "[A-Z][0-9][0-9]", "{in}"},
                    "print \"$.:$_\" if substr($_, 0, 70) =~ /[[:upper:]][0-9][0-9]/")});
  add({.name = "R /" + k.rFrom + "/" + k.rTo + "/", .file = "full",
       .unit = {"R /" + k.rFrom + "/" + k.rTo + "/", "R /" + k.rTo + "/" + k.rFrom + "/"}, .perUnit = 2,
       .peer = pick({"awk", "BEGIN { RS = ORS = \"\\r\\n\" } { p = index(substr($0, 1, 70), \"" + k.rFrom +
                                "\"); if (p) $0 = substr($0, 1, p - 1) \"" + k.rTo + "\" substr($0, p + " +
                                std::to_string(k.rFrom.size()) + "); print }", "{in}"},
                    "my $p = index(substr($_, 0, 70), \"" + k.rFrom + "\"); substr($_, $p, length \"" + k.rFrom +
                        "\") = \"" + k.rTo + "\" if $p >= 0; print"),
       .compare = true});
  add({.name = "RA /" + k.raFrom + "/" + k.raTo + "/", .file = "full",
       .unit = {"RA /" + k.raFrom + "/" + k.raTo + "/", "RA /" + k.raTo + "/" + k.raFrom + "/"}, .perUnit = 2,
       .peer = {"sed", "-E", "/" + Window(k, 1) + k.raFrom + "/s/" + k.raFrom + "/" + k.raTo + "/g", "{in}"},
       .compare = true});
  add({.name = "RA /  / / padded", .file = "padded", .unit = {"RA /  / /"}, .repeatable = false,
       .peer = {"sed", "-E", "/" + Window(k, 2) + "  /s/  +/ /g", "{in}"}, .compare = true});
  add({.name = "RT", .file = "tabs", .unit = {"RT"}, .repeatable = false,
       .peer = pick({"expand", "-t", "8", "{in}"},
                    "my $o = \"\"; $o .= $_ eq \"\\t\" ? \" \" x (8 - length($o) % 8) : $_ for split /(\\t)/; print $o"),
       .compare = true});
  add({.name = "IT", .file = "padded", .unit = {"IT"}, .repeatable = false,
       .peer = pick({"unexpand", "-a", "{in}"},
                    "BEGIN { $/ = \"\\r\\n\" } chomp;"
                    " print join(\"\", map { length == 8 ? s/  +$/\\t/r : $_ } /(.{1,8})/g), \"\\r\\n\"")});
  add({.name = "SD", .file = "full", .unit = {"SD", "SD 20"}, .perUnit = 2,
       .peer = {"sort", "-s", "-t", sortTab, "{in}"}, .compare = true});
  add({.name = "SD 10 5", .file = "full", .unit = {"SD 10 5", "SD 20 5"}, .perUnit = 2,
       .peer = pick({"sort", "-s", "-t", sortTab, "-k1.10,1.14", "{in}"}, SortBy(9, 5)), .compare = true});
  add({.name = "SDE 10 2", .file = "full", .unit = {"SDE 10 2", "SDE 20 2"}, .perUnit = 2, .alwaysLists = true,
       .peer = pick({"sort", "-s", "-t", sortTab, "-k1.10,1.11", "{in}"}, SortBy(9, 2)), .compare = true});
  add({.name = "SDX 10 2 (+PX)", .file = "full", .unit = {"SDX 10 2", "PX", "SDX 20 2", "PX"}, .perUnit = 2,
       .peer = pick({"sort", "-s", "-t", sortTab, "-k1.10,1.11", "{in}"}, SortBy(9, 2)), .compare = true});
  add({.name = "D /" + k.search + "/ keeps most", .file = "full", .unit = {"D /" + k.search + "/"},
       .repeatable = false, .peer = {"sed", "-E", "/" + Window(k, 2) + k.search + "/d", "{in}"}, .compare = true});
  add({.name = "D / / deletes most", .file = "full", .unit = {"D / /"}, .repeatable = false,
       .peer = {"sed", "-E", "/" + Window(k, 1) + " /d", "{in}"}, .compare = true});
  add({.name = "NL 1", .file = "nl", .unit = {"NL 1"},
       .peer = {"awk", "BEGIN { RS = ORS = \"\\r\\n\" } { print } NR == 1 { print \"\" }", "{in}"},
       .compare = true});
  add({.name = "ENC", .file = "full", .setup = {"EC ENC"}, .unit = {"ENC"}, .alwaysLists = true,
       .peer = {"tr", "!-~", "\"-~!"}});
  add({.name = "PP /ab/??/ /", .file = "full", .unit = {"PP /ab/??/ /"},
       .peer = pick({"awk", MoveAfterBlank("substr($0, 1, 2)"), "{in}"}, PerlMoveAfterBlank("substr($_, 0, 2)")),
       .compare = true});
  add({.name = "IP /ab/??/ /", .file = "full", .unit = {"IP /ab/??/ /"},
       .peer = pick({"awk", MoveAfterBlank("\" \" substr($0, 1, 2)"), "{in}"},
                    PerlMoveAfterBlank("\" \" . substr($_, 0, 2)")),
       .compare = true});
  add({.name = "CP /ab/??/ / 1", .file = "full", .unit = {"CP /ab/??/ / 1"},
       .peer = {"awk",
                "BEGIN { RS = ORS = \"\\r\\n\" } NR > 1 { p = index(substr($0, 1, 70), \" \");"
                " if (p) { $0 = substr(substr($0, 1, p) m substr($0, p + 1), 1, 160); sub(/ +$/, \"\") } }"
                " { m = substr($0, 1, 2); print }",
                "{in}"},
       .compare = true});
  if (k.utf8)
    cases.back().peer = Perl("BEGIN { $/ = \"\\r\\n\" } chomp; if ($. > 1) { my $p = index(substr($_, 0, 70), \" \");"
                             " if ($p >= 0) { $_ = substr(substr($_, 0, $p + 1) . $m . substr($_, $p + 1), 0, 160);"
                             " s/ +$// } } $m = substr($_, 0, 2); print $_, \"\\r\\n\"");
  // SAV is one of the commands subset mode keeps from running: the whole run quits from SM.
  add({.name = "SM, SME half hidden", .file = "full", .setup = k.hide,
       .unit = {"SM", "SME"}, .perUnit = 2, .save = false});
  // clang-format on
  return cases;
}

// ---------------------------------------------------------------- measuring

struct Options {
  bool quick = false;
  bool callgrind = true;
  std::string only;
  std::string program;
  std::string durableWrite;  // the floor program; empty: no floor
  std::string work;
  int runs = 11;
  double marginalSpan = 0.04;  // seconds of commands a marginal session adds
};

// The history keeps changes up to this many bytes (UndoHistory::kKeptBytes
// in state/undo.h), dropping the oldest beyond; it also keeps at most 200.
constexpr double kUndoBoundBytes = 64.0 * 1024 * 1024;
constexpr int kUndoChanges = 250;

struct Measured {
  double editor = NAN, plain = NAN, durable = NAN, floor = NAN;  // median seconds of the whole runs
  Spread vsDurable, vsPlain, vsFloor, vsAscii;
  long peakKb = 0;
  std::optional<bool> same;
  double marginalOff = NAN, marginalOffSpread = NAN, marginalOn = NAN, marginalOnSpread = NAN;
  double irOff = NAN, irOn = NAN;
  bool failed = false;
  std::string failure;

  void Check(int status, const std::string& what) {
    if (status != 0 && !failed) {
      failed = true;
      failure = what + " ended with status " + std::to_string(status);
    }
  }
};

// The programs of a whole run: the editor, the durable and the plain peer,
// the durable-write floor.
enum class Who { kEditor, kDurable, kPlain, kFloor };

// LA on a pseudo-terminal against cat of the same bytes.
struct TerminalListing {
  double with = NAN, without = NAN, cat = NAN;  // median seconds of the sessions and of cat
  Spread marginal;                              // of LA: with - without, pair by pair
  Spread vsCat;                                 // that / cat, pair by pair
  size_t bytes = 0;                             // of the listing
  long writesWith = -1, writesWithout = -1, writesCat = -1;
  bool failed = false;
  std::string failure;
};

class Bench {
 public:
  Bench(Options options, Kind kind) : opt_(std::move(options)), kind_(std::move(kind)) {
    dir_ = opt_.work + "/" + kind_.name;
    mkdir(dir_.c_str(), 0755);
    Generate(dir_, kind_.utf8);
    tableBytes_ = TableMemoryBytes(ReadFile(dir_ + "/full.txt"), kind_.utf8);
  }

  std::string Source(const Case& c) const { return dir_ + "/" + c.file + ".txt"; }

  bool Full(const Case& c) const { return c.file != "nl"; }

  // The typed lines of a session. A whole run types the first command of the
  // unit once and saves; a marginal session types n units and quits without
  // saving, so that what a command changes does not change the cost of SAV.
  std::string Keys(const Case& c, int n, bool echoOff, bool whole) const {
    std::string keys;
    if (Full(c)) keys += "\n";  // answers the pause after a file that fills the table
    if (echoOff) keys += "E\n";
    for (const auto& s : c.setup) keys += s + "\n";
    if (whole) {
      if (!c.unit.empty()) keys += c.unit[0] + "\n";
      if (c.save) keys += "SAV\n";
      return keys + "Q\n";
    }
    for (int i = 0; i < n; ++i)
      for (const auto& u : c.unit) keys += u + "\n";
    return keys + "Q\nn\n";  // no to the offer to save
  }

  // One editor session in dir on a fresh copy of the case's file: n units,
  // or a whole run when n is kWhole.
  RunResult Editor(const Case& c, int n, bool echoOff, const std::string& dir, const std::string& prefix = "") {
    std::string keys = dir + "/keys-" + (n < 0 ? std::string("whole") : std::to_string(n)) + (echoOff ? "-off" : "-on");
    WriteFile(keys, Keys(c, n, echoOff, n < 0));
    CopyFile(Source(c), dir + "/f.txt");
    std::vector<std::string> argv;
    if (!prefix.empty()) {
      std::istringstream words(prefix);
      for (std::string w; words >> w;) argv.push_back(w);
    }
    argv.push_back(opt_.program);
    argv.push_back("f.txt");
    return Run(argv, dir, keys, "", prefix.empty() ? "" : dir + "/valgrind.err", kind_.locale);
  }

  // Whether the editor's whole run saves, so that its peer has durable work
  // to do as well.
  static bool Saves(const Case& c) { return c.save && !c.peer.empty(); }

  // The plain peer reads the case's file and writes out.txt. The durable one
  // works as SAV does: it reads p.txt, a fresh copy of the file made before
  // the timing, writes p.txt.tmp, and the driver syncs that, renames it over
  // p.txt and syncs the directory, all within the timed interval.
  RunResult Peer(const Case& c, bool durable) {
    std::string in = Source(c), out = dir_ + "/out.txt";
    if (durable) {
      in = dir_ + "/p.txt";
      out = in + ".tmp";
      CopyFile(Source(c), in);
    }
    std::vector<std::string> argv;
    for (auto a : c.peer) argv.push_back(a == "{in}" ? in : a == "{out}" ? out : a);
    // tr reads only standard input. The tools run in their byte mode, their
    // fastest (see Window); perl decodes UTF-8 by its own switches.
    RunResult r = Run(argv, dir_, c.peer[0] == "tr" ? in : "", c.peerToFile ? out : "", "", "C");
    if (durable && r.status == 0) {
      double start = Now();
      if (int error = MakeDurable(out, in, dir_)) r.status = 200 + std::min(error, 50);
      r.seconds += Now() - start;
    }
    return r;
  }

  // The floor of load+SAV+Q: read the file, write it durably (fl.txt, a
  // fresh copy of the case's file).
  RunResult Floor(const Case& c) {
    CopyFile(Source(c), dir_ + "/fl.txt");
    return Run({opt_.durableWrite, "fl.txt"}, dir_, "", "");
  }

  // The programs a whole run of the case times, the editor first.
  std::vector<Who> Members(const Case& c) const {
    std::vector<Who> who = {Who::kEditor};
    if (Saves(c)) who.push_back(Who::kDurable);
    if (!c.peer.empty()) who.push_back(Who::kPlain);
    if (c.floor && !opt_.durableWrite.empty()) who.push_back(Who::kFloor);
    return who;
  }

  RunResult RunMember(const Case& c, Who who) {
    switch (who) {
      case Who::kEditor: return Editor(c, kWhole, true, dir_);
      case Who::kDurable: return Peer(c, true);
      case Who::kPlain: return Peer(c, false);
      case Who::kFloor: return Floor(c);
    }
    return {};
  }

  // Every program of the case once: their ends, and whether the peers give
  // the file the editor saves.
  void Verify(const Case& c, Measured& m) {
    m.Check(Editor(c, kWhole, true, dir_).status, "editor");
    if (!c.peer.empty()) {
      m.Check(Peer(c, false).status, "peer");
      if (c.compare) m.same = ReadFile(dir_ + "/f.txt") == ReadFile(dir_ + "/out.txt");
    }
    if (Saves(c)) {
      m.Check(Peer(c, true).status, "durable peer");
      if (c.compare) m.same = *m.same && ReadFile(dir_ + "/p.txt") == ReadFile(dir_ + "/out.txt");
    }
    if (c.floor && !opt_.durableWrite.empty()) m.Check(Floor(c).status, "durable write");
  }

  // Marginal cost: sessions of lo and hi units, interleaved.
  void Marginal(const Case& c, Measured& m) {
    if (c.unit.empty()) return;
    for (bool echoOff : {true, false}) {
      if (!echoOff && c.alwaysLists) {
        m.marginalOn = m.marginalOff;
        m.marginalOnSpread = m.marginalOffSpread;
        continue;
      }
      int lo = c.repeatable ? 1 : 0, hi = lo + 1;
      if (c.repeatable) {
        // A probe decides how many units make the difference stand out.
        std::vector<double> probe;
        for (int i = 0; i < 3; ++i)
          probe.push_back(Editor(c, 5, echoOff, dir_).seconds - Editor(c, 1, echoOff, dir_).seconds);
        double perUnit = std::max(Median(probe) / 4, 1e-5);
        int n = static_cast<int>(opt_.marginalSpan / perUnit);
        int most = c.file == "nl" ? kMaxNewLines - 1 : 40;
        hi = lo + std::clamp(n, 2, most);
      }
      std::vector<double> diff;
      int runs = c.repeatable ? opt_.runs : opt_.runs * 2;
      for (int i = 0; i < runs; ++i) {
        RunResult a = Editor(c, lo, echoOff, dir_), b = Editor(c, hi, echoOff, dir_);
        m.Check(a.status, "editor");
        m.Check(b.status, "editor");
        diff.push_back((b.seconds - a.seconds) / (hi - lo) / c.perUnit);
      }
      double med = Median(diff);
      double spread = (Quantile(diff, 0.75) - Quantile(diff, 0.25)) / 2;
      if (c.repeatable == false) spread /= std::sqrt(runs);  // a single command's noise, halved by the median
      (echoOff ? m.marginalOff : m.marginalOn) = med;
      (echoOff ? m.marginalOffSpread : m.marginalOnSpread) = spread;
    }
  }
  // Instruction counts of sessions lo and lo + 1 units under callgrind,
  // run side by side (counts do not depend on the machine's load).
  void Callgrind(const std::vector<Case>& cases, std::vector<Measured>& results) {
    struct Job {
      size_t index;
      bool echoOff;
      int n;
      std::string dir;
      pid_t pid = 0;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      if (c.unit.empty() || results[i].failed) continue;
      for (bool echoOff : {true, false}) {
        if (!echoOff && c.alwaysLists) continue;
        int lo = c.repeatable ? 1 : 0;
        for (int n : {lo, lo + 1}) {
          std::string dir = dir_ + "/cg-" + std::to_string(i) + (echoOff ? "-off-" : "-on-") + std::to_string(n);
          mkdir(dir.c_str(), 0755);
          jobs.push_back({i, echoOff, n, dir});
        }
      }
    }
    // At most six at a time: the machine is shared.
    long cores = std::clamp(sysconf(_SC_NPROCESSORS_ONLN) - 1, 1L, 6L);
    size_t next = 0, running = 0;
    std::map<pid_t, size_t> byPid;
    auto start = [&](Job& j) {
      pid_t pid = fork();
      if (pid == 0) {
        RunResult r = Editor(cases[j.index], j.n, j.echoOff, j.dir,
                             "valgrind --tool=callgrind --callgrind-out-file=" + j.dir + "/callgrind.out");
        _exit(r.status == 0 ? 0 : 1);
      }
      byPid[pid] = static_cast<size_t>(&j - jobs.data());
      ++running;
    };
    while (next < jobs.size() || running > 0) {
      while (running < static_cast<size_t>(cores) && next < jobs.size()) start(jobs[next++]);
      int status;
      pid_t pid = wait(&status);
      if (pid < 0) break;
      if (byPid.count(pid)) --running;
    }
    std::map<std::string, double> counts;
    for (const Job& j : jobs) {
      std::ifstream err(j.dir + "/valgrind.err");
      double ir = NAN;
      for (std::string line; std::getline(err, line);) {
        auto at = line.find("Collected : ");
        if (at != std::string::npos) ir = std::strtod(line.c_str() + at + 12, nullptr);
      }
      counts[std::to_string(j.index) + (j.echoOff ? "off" : "on") + std::to_string(j.n)] = ir;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      if (c.unit.empty() || results[i].failed) continue;
      int lo = c.repeatable ? 1 : 0;
      for (bool echoOff : {true, false}) {
        const char* e = (!echoOff && c.alwaysLists) || echoOff ? "off" : "on";
        double a = counts[std::to_string(i) + e + std::to_string(lo)];
        double b = counts[std::to_string(i) + e + std::to_string(lo + 1)];
        (echoOff ? results[i].irOff : results[i].irOn) = (b - a) / c.perUnit;
      }
    }
  }

  // The peak memory of a session of many changes of every line with undo
  // kept (ENC, echo off), and of one that starts on an empty file and quits:
  // the program's own memory, for comparison.
  RunResult UndoPeak() {
    std::string keys = "\nE\nEC ENC\n";
    for (int i = 0; i < kUndoChanges; ++i) keys += "ENC\n";
    WriteFile(dir_ + "/keys-undo", keys + "Q\nn\n");
    CopyFile(dir_ + "/full.txt", dir_ + "/f.txt");
    return PeakRun("f.txt", dir_ + "/keys-undo");
  }

  RunResult EmptyPeak() {
    WriteFile(dir_ + "/empty.txt", "");
    WriteFile(dir_ + "/keys-empty", "Q\n");
    return PeakRun("empty.txt", dir_ + "/keys-empty");
  }

  // A run whose peak memory is the editor's own. A child forked from this
  // driver starts with the driver's pages, and its peak counts them (about
  // 10 MB here, more than the editor holds on an empty file); GNU time,
  // small itself, forks the editor from a fresh start and writes its peak.
  RunResult PeakRun(const std::string& file, const std::string& keys) {
    const std::string launcher = "/usr/bin/time", peakFile = dir_ + "/peak-kb";
    if (access(launcher.c_str(), X_OK) != 0) return Run({opt_.program, file}, dir_, keys, "", "", kind_.locale);
    std::remove(peakFile.c_str());
    RunResult r = Run({launcher, "-f", "%M", "-o", peakFile, opt_.program, file}, dir_, keys, "", "", kind_.locale);
    std::istringstream(ReadFile(peakFile)) >> r.maxRssKb;
    return r;
  }

  // LA of the full table on a pseudo-terminal: sessions that type E, LA and
  // Q (each once the prompt has shown) against sessions without LA, and cat
  // of the listing's bytes onto a terminal the same way, turn by turn in
  // changing order. With strace, also the write calls of each.
  TerminalListing Terminal(bool strace) {
    TerminalListing t;
    static const std::string kRuler = "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70";
    // The listing's bytes, as the batch console writes them.
    WriteFile(dir_ + "/keys-la", "\nE\nLA\nQ\n");
    CopyFile(dir_ + "/full.txt", dir_ + "/f.txt");
    Run({opt_.program, "f.txt"}, dir_, dir_ + "/keys-la", dir_ + "/la-batch.txt", "", kind_.locale);
    std::string batch = ReadFile(dir_ + "/la-batch.txt");
    size_t from = batch.find(">LA\n"), to = batch.find(kRuler + "\n", from);
    if (from == std::string::npos || to == std::string::npos) {
      t.failed = true;
      t.failure = "no listing in batch mode";
      return t;
    }
    from += 4;
    to += kRuler.size() + 1;
    t.bytes = to - from;
    WriteFile(dir_ + "/la.txt", batch.substr(from, t.bytes));

    const std::vector<TerminalStep> start = {{"Press Enter to continue... ", "\r"}, {"\n>", "E\r"}};
    std::vector<TerminalStep> with = start, without = start;
    with.push_back({"\n>", "LA\r"});
    with.push_back({kRuler + "\r\n>", "Q\r"});
    without.push_back({"\n>", "Q\r"});
    auto session = [&](const std::vector<TerminalStep>& steps, const std::vector<std::string>& prefix = {}) {
      CopyFile(dir_ + "/full.txt", dir_ + "/f.txt");
      std::vector<std::string> argv = prefix;
      argv.push_back(opt_.program);
      argv.push_back("f.txt");
      TerminalRun r = RunOnTerminal(argv, dir_, steps, kind_.locale);
      if (r.status != 0 && !t.failed) {
        t.failed = true;
        t.failure = "editor on a terminal ended with status " + std::to_string(r.status);
      }
      return r.seconds;
    };
    auto cat = [&](const std::vector<std::string>& prefix = {}) {
      std::vector<std::string> argv = prefix;
      argv.push_back("cat");
      argv.push_back("la.txt");
      TerminalRun r = RunOnTerminal(argv, dir_, {}, nullptr);
      if (r.status != 0 && !t.failed) {
        t.failed = true;
        t.failure = "cat on a terminal ended with status " + std::to_string(r.status);
      }
      return r.seconds;
    };
    std::vector<double> withs, withouts, cats, marginal, ratio;
    for (int turn = 0; turn < opt_.runs; ++turn) {
      double a = NAN, b = NAN, c = NAN;
      for (size_t i : Order(3, turn)) {
        if (i == 0) a = session(with);
        if (i == 1) b = session(without);
        if (i == 2) c = cat();
      }
      withs.push_back(a);
      withouts.push_back(b);
      cats.push_back(c);
      marginal.push_back(a - b);
      ratio.push_back((a - b) / c);
    }
    t.with = Median(withs);
    t.without = Median(withouts);
    t.cat = Median(cats);
    t.marginal = Summarize(marginal);
    t.vsCat = Summarize(ratio);
    if (strace) {
      auto traced = [&](const std::string& name) {
        return std::vector<std::string>{
            "strace", "-f", "-c", "-o", dir_ + "/strace-" + name, "-e", "trace=write,writev"};
      };
      session(with, traced("with"));
      session(without, traced("without"));
      cat(traced("cat"));
      t.writesWith = WriteCalls(dir_ + "/strace-with");
      t.writesWithout = WriteCalls(dir_ + "/strace-without");
      t.writesCat = WriteCalls(dir_ + "/strace-cat");
    }
    return t;
  }

  const Kind& kind() const { return kind_; }
  const std::string& dir() const { return dir_; }
  size_t TableMemory() const { return tableBytes_; }

 private:
  Options opt_;
  Kind kind_;
  std::string dir_;
  size_t tableBytes_ = 0;
};

// Whole runs of one case on every kind, turn by turn: in each turn every
// program of the case runs once on each kind, the same program on the two
// kinds one right after the other, the order of the programs and of the
// kinds changing from turn to turn, so that each ratio compares runs made
// side by side.
void WholeRuns(std::vector<Bench>& benches, const std::vector<const Case*>& cases, std::vector<Measured*>& results,
               int runs) {
  const size_t kinds = benches.size();
  std::vector<std::map<Who, std::vector<double>>> times(kinds);
  std::vector<std::vector<double>> vsDurable(kinds), vsPlain(kinds), vsFloor(kinds);
  std::vector<double> vsAscii;
  // The cases of the kinds are the same case on other texts: the same programs.
  const std::vector<Who> members = benches[0].Members(*cases[0]);
  for (int turn = 0; turn < runs; ++turn) {
    std::vector<std::map<Who, double>> t(kinds);
    std::vector<size_t> order = Order(members.size(), turn);
    for (size_t place = 0; place < order.size(); ++place) {
      const Who who = members[order[place]];
      for (size_t k : Order(kinds, turn + static_cast<int>(place))) {
        Measured& m = *results[k];
        if (m.failed) continue;
        RunResult r = benches[k].RunMember(*cases[k], who);
        m.Check(r.status, who == Who::kEditor ? "editor" : who == Who::kFloor ? "durable write" : "peer");
        t[k][who] = r.seconds;
        if (who == Who::kEditor) m.peakKb = std::max(m.peakKb, r.maxRssKb);
      }
    }
    for (size_t k = 0; k < kinds; ++k) {
      if (results[k]->failed) continue;
      std::map<Who, double>& s = t[k];
      for (auto [who, seconds] : s) times[k][who].push_back(seconds);
      if (s.count(Who::kDurable)) vsDurable[k].push_back(s[Who::kEditor] / s[Who::kDurable]);
      if (s.count(Who::kPlain)) vsPlain[k].push_back(s[Who::kEditor] / s[Who::kPlain]);
      if (s.count(Who::kFloor)) vsFloor[k].push_back(s[Who::kEditor] / s[Who::kFloor]);
    }
    if (kinds == 2 && !results[0]->failed && !results[1]->failed)
      vsAscii.push_back(t[1][Who::kEditor] / t[0][Who::kEditor]);
  }
  for (size_t k = 0; k < kinds; ++k) {
    Measured& m = *results[k];
    m.editor = Median(times[k][Who::kEditor]);
    m.plain = Median(times[k][Who::kPlain]);
    m.durable = Median(times[k][Who::kDurable]);
    m.floor = Median(times[k][Who::kFloor]);
    m.vsPlain = Summarize(vsPlain[k]);
    // A case that does not save has nothing to make durable: its plain peer
    // does all the work the editor does.
    m.vsDurable = vsDurable[k].empty() ? m.vsPlain : Summarize(vsDurable[k]);
    m.vsFloor = Summarize(vsFloor[k]);
  }
  if (kinds == 2) results[1]->vsAscii = Summarize(vsAscii);
}

// ---------------------------------------------------------------- table

std::string Fixed(double v, int decimals) {
  if (std::isnan(v)) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string Instructions(double v) {
  if (std::isnan(v)) return "-";
  char buf[64];
  if (std::fabs(v) >= 1e6)
    std::snprintf(buf, sizeof buf, "%.2fM", v / 1e6);
  else
    std::snprintf(buf, sizeof buf, "%.0fk", v / 1e3);
  return buf;
}

std::string WithQuartiles(const Spread& s) {
  if (std::isnan(s.median)) return "-";
  return Fixed(s.median, 2) + " [" + Fixed(s.lo, 2) + "-" + Fixed(s.hi, 2) + "]";
}

double Megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

struct Tally {
  int met = 0, missed = 0;
  // A figure that could not be measured counts as missed.
  std::string Check(bool ok, double figure = 0) {
    if (std::isnan(figure)) ok = false;
    ++(ok ? met : missed);
    return ok ? "yes" : "NO";
  }
};

std::string Pad(const std::string& s, size_t width, bool right = false) {
  // Columns count characters, not bytes: the UTF-8 case names hold Cyrillic.
  size_t chars = 0;
  for (unsigned char ch : s) chars += (ch & 0xC0) != 0x80;
  std::string fill(width > chars ? width - chars : 0, ' ');
  return right ? fill + s : s + fill;
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i ? " " : "") + Pad(cells[i], widths[i], i > 0);
  std::cout << line << "\n";
}

// The figures of a kind that are not a case's.
struct KindFigures {
  double pass = NAN;  // seconds of one warm pass over the table's memory
  std::optional<RunResult> undo, empty;
  std::optional<TerminalListing> terminal;
  const Measured* loadSave = nullptr;  // load+SAV+Q, for the floor
};

void PrintTable(const Bench& bench, const std::vector<const Case*>& cases, const std::vector<Measured>& results,
                const KindFigures& f, Tally& tally) {
  const bool utf8 = bench.kind().utf8;
  const double memoryTarget = utf8 ? 24 : 16;
  std::cout << "\n" << bench.kind().title << "\n";
  std::vector<std::string> head = {"case",
                                   "editor ms",
                                   "peer",
                                   "plain ms",
                                   "durable ms",
                                   "vs durable [q1-q3]",
                                   "<=0.8",
                                   "vs plain",
                                   "same",
                                   "E off ms",
                                   "passes",
                                   "<=15",
                                   "listing ms",
                                   "passes",
                                   "<=30",
                                   "Ir E off",
                                   "Ir listing",
                                   "peak MB",
                                   utf8 ? "<24" : "<16"};
  if (utf8) {
    head.push_back("vs ASCII [q1-q3]");
    head.push_back("<=1.5");
  }
  std::vector<size_t> widths = {22, 9, 8, 8, 10, 18, 5, 8, 4, 12, 6, 4, 12, 6, 4, 8, 10, 7, 3, 18, 5};
  PrintRow(head, widths);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = *cases[i];
    const Measured& m = results[i];
    if (m.failed) {
      std::cout << Pad(c.name, widths[0]) << " failed: " << m.failure << "\n";
      ++tally.missed;
      continue;
    }
    std::vector<std::string> row = {c.name, Fixed(m.editor * 1e3, 1)};
    row.push_back(c.peer.empty() ? "-" : c.peer[0]);
    row.push_back(Fixed(m.plain * 1e3, 1));
    row.push_back(Fixed(m.durable * 1e3, 1));
    row.push_back(WithQuartiles(m.vsDurable));
    // load+SAV+Q's target is the durable-write floor below the table: cp
    // copies inside the kernel, faster than any program that reads and writes.
    row.push_back(c.peer.empty() || c.floor ? "-" : tally.Check(m.vsDurable.median <= 0.8, m.vsDurable.median));
    row.push_back(Fixed(m.vsPlain.median, 2));
    row.push_back(m.same ? (*m.same ? "yes" : "no") : "-");
    if (c.unit.empty()) {
      row.insert(row.end(), {"-", "-", "-", "-", "-", "-", "-", "-"});
    } else {
      double offPasses = m.marginalOff / f.pass, onPasses = m.marginalOn / f.pass;
      row.push_back(Fixed(m.marginalOff * 1e3, 2) + "±" + Fixed(m.marginalOffSpread * 1e3, 2));
      row.push_back(Fixed(offPasses, 1));
      row.push_back(tally.Check(offPasses <= 15, offPasses));
      row.push_back(Fixed(m.marginalOn * 1e3, 2) + "±" + Fixed(m.marginalOnSpread * 1e3, 2));
      row.push_back(Fixed(onPasses, 1));
      row.push_back(tally.Check(onPasses <= 30, onPasses));
      row.push_back(Instructions(m.irOff));
      row.push_back(Instructions(m.irOn));
    }
    row.push_back(Fixed(m.peakKb / 1024.0, 1));
    row.push_back(tally.Check(m.peakKb / 1024.0 < memoryTarget));
    if (utf8 && !std::isnan(m.vsAscii.median)) {
      row.push_back(WithQuartiles(m.vsAscii));
      row.push_back(tally.Check(m.vsAscii.median <= 1.5));
    }
    PrintRow(row, widths);
  }

  const double table = static_cast<double>(bench.TableMemory());
  std::cout << "pass: one warm pass over the table's memory, " << bench.TableMemory() << " bytes"
            << (utf8 ? " (records, and blocks for texts beyond their room)" : " (records)") << ": "
            << Fixed(f.pass * 1e3, 3) << " ms\n";
  if (f.loadSave && !f.loadSave->failed && !std::isnan(f.loadSave->floor)) {
    const Spread& r = f.loadSave->vsFloor;
    std::cout << "durable write (read the file, write a temporary beside it, fsync, rename, fsync the directory): "
              << Fixed(f.loadSave->floor * 1e3, 1) << " ms; load+SAV+Q / durable write, paired: " << WithQuartiles(r)
              << ", <= 1.5: " << tally.Check(r.median <= 1.5, r.median) << "\n";
  }
  if (f.undo) {
    // The program's own memory (code, libraries, locale, stack) is no part of
    // the table or of the history: the bound is for what the session adds.
    const double bound = kUndoBoundBytes + 2 * table, peak = f.undo->maxRssKb * 1024.0;
    const double own = f.empty ? f.empty->maxRssKb * 1024.0 : 0, added = peak - own;
    std::cout << "undo: ENC x" << kUndoChanges << " (every line changed), echo off, undo kept: ";
    if (f.undo->status != 0) {
      std::cout << "failed: the editor ended with status " << f.undo->status << "\n";
      ++tally.missed;
    } else {
      std::cout << "peak " << Fixed(Megabytes(peak), 1) << " MB, of which the program on an empty file "
                << Fixed(Megabytes(own), 1) << " MB: the session's " << Fixed(Megabytes(added), 1)
                << " MB <= undo bound " << Fixed(Megabytes(kUndoBoundBytes), 1) << " MB + 2 x table "
                << Fixed(Megabytes(table), 2) << " MB = " << Fixed(Megabytes(bound), 1)
                << " MB: " << tally.Check(added <= bound) << "\n";
    }
  }
  if (f.terminal) {
    const TerminalListing& t = *f.terminal;
    std::cout << "terminal: LA on a 200x50 pseudo-terminal: ";
    if (t.failed) {
      std::cout << "failed: " << t.failure << "\n";
      ++tally.missed;
    } else {
      auto calls = [](long n) { return n < 0 ? std::string("-") : std::to_string(n); };
      std::cout << "sessions with LA " << Fixed(t.with * 1e3, 1) << " ms, without " << Fixed(t.without * 1e3, 1)
                << " ms, LA " << Fixed(t.marginal.median * 1e3, 1) << " ms [" << Fixed(t.marginal.lo * 1e3, 1) << "-"
                << Fixed(t.marginal.hi * 1e3, 1) << "];\n  cat of the same " << t.bytes << " bytes "
                << Fixed(t.cat * 1e3, 1) << " ms; LA / cat, paired: " << WithQuartiles(t.vsCat)
                << ", <= 1.1: " << tally.Check(t.vsCat.median <= 1.1, t.vsCat.median) << "; write calls: LA "
                << (t.writesWith < 0 || t.writesWithout < 0 ? "-" : calls(t.writesWith - t.writesWithout)) << ", cat "
                << calls(t.writesCat) << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      opt.quick = true;
    } else if (a == "--no-callgrind") {
      opt.callgrind = false;
    } else if (a == "--only" && i + 1 < argc) {
      opt.only = argv[++i];
    } else if (a == "--durable-write" && i + 1 < argc) {
      opt.durableWrite = argv[++i];
    } else if (a == "--generate" && i + 1 < argc) {
      // Only the bench files, for profiling a case by hand.
      const std::string dir = argv[++i];
      for (const char* kind : {"ascii", "utf8"}) {
        mkdir((dir + "/" + kind).c_str(), 0755);
        Generate(dir + "/" + kind, std::string(kind) == "utf8");
      }
      return 0;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::cerr << "usage: driver [--quick] [--no-callgrind] [--only TEXT] [--durable-write PROGRAM] PROGRAM WORKDIR\n";
    return 2;
  }
  // Sessions run in their own directories: the paths must not depend on the cwd.
  char* program = realpath(positional[0].c_str(), nullptr);
  char* work = realpath(positional[1].c_str(), nullptr);
  char* floor = opt.durableWrite.empty() ? nullptr : realpath(opt.durableWrite.c_str(), nullptr);
  if (!program || !work || (!opt.durableWrite.empty() && !floor)) {
    std::cerr << "no such program or directory\n";
    return 2;
  }
  opt.program = program;
  opt.work = work;
  opt.durableWrite = floor ? floor : "";
  std::free(program);
  std::free(work);
  std::free(floor);
  if (opt.quick) {
    opt.runs = 5;
    opt.marginalSpan = 0.01;
    opt.callgrind = false;
  }
  if (opt.callgrind && std::system("valgrind --version >/dev/null 2>&1") != 0) opt.callgrind = false;
  const bool strace = std::system("strace -V >/dev/null 2>&1") == 0;
  auto wanted = [&](const std::string& name) { return opt.only.empty() || name.find(opt.only) != std::string::npos; };

  std::vector<Bench> benches;
  benches.emplace_back(opt,
                       Kind{"ascii",
                            "ASCII full table: 16380 lines of 40-160 random printable characters, CR LF (LC_ALL=C)",
                            "C",
                            "ab",
                            "e",
                            "E",
                            "a",
                            "b",
                            {"S", "LX /x/"}});
  benches.emplace_back(
      opt, Kind{"utf8",
                "UTF-8 full table: 16380 lines of 40-160 accented Latin, Cyrillic and ASCII characters, CR LF "
                "(LC_ALL=C.UTF-8);\npeers count characters: sed and grep windows by a byte pattern for one character, "
                "perl -CSD for the rest",
                "C.UTF-8",
                "да",
                "е",
                "Е",
                "а",
                "б",
                {"S", "LX /о/", "LX /е/", "LX /а/"},
                true});
  const size_t kinds = benches.size();

  std::cout
      << "Tarnwick bench: " << opt.program << (opt.quick ? " (quick: " : " (") << opt.runs << " runs a figure"
      << (opt.callgrind ? ", callgrind instruction counts" : ", no callgrind") << ")\n"
      << "editor ms: the whole run (start, load, the command with echo off (E), SAV, Q), median of the runs.\n"
      << "peer: the tool doing the same work. plain ms: the peer reading the file and writing its result to\n"
      << "  another. durable ms: the peer doing the durable work SAV does: it reads a copy of the file and\n"
      << "  writes a temporary beside it (cp: copies to it), which the driver then fsyncs, renames over the copy,\n"
      << "  and whose directory it fsyncs, right after the peer ends and within the timed interval (done in the\n"
      << "  driver: sync and mv processes would add their own start-up to the peer's time and flatter the editor).\n"
      << "vs durable: editor / durable peer, median of pairs [quartiles], target <= 0.8 for every case but\n"
      << "  load+SAV+Q, whose target is the durable-write floor (cp copies inside the kernel); the cases that\n"
      << "  do not save (LA, L, LP) have nothing to make durable and are judged against the plain peer.\n"
      << "  vs plain: editor / plain peer, for information. same: the saved file equals the peers' output.\n"
      << "Runs are paired: round by round every program of a case runs once on each table, the same program\n"
      << "  on the two tables one right after the other, the order of the programs and of the tables turning.\n"
      << "E off ms, listing ms: what one more command adds (sessions of 1+N against 1 commands; 0 and 1 where a\n"
      << "  command cannot repeat), echo off (E) and listing on, median ± half the interquartile range; passes:\n"
      << "  the same in warm passes over the table's memory (the pass line below the table); targets: echo off\n"
      << "  <= 15 passes, with listing <= 30 passes. Ir: callgrind instructions of one more command.\n"
      << "peak MB: the editor's peak resident memory in its whole runs, targets < 16 MB ASCII, < 24 MB UTF-8\n"
      << "  (a run forked by this driver also counts the driver's own pages it starts with, about 10 MB: no\n"
      << "  figure is below that).\n"
      << "vs ASCII (UTF-8 table): the UTF-8 whole run / the ASCII whole run of the same case in the same round,\n"
      << "  median [quartiles], target <= 1.5.\n"
      << "Below each table: pass: a buffer of the table's size in the editor's memory (a record of 192 bytes\n"
      << "  and its pointer a line, with room for 160 bytes of text; a block for a text stored in more),\n"
      << "  touched once, then summed as 64-bit words, median of 501 passes; durable write: bench/durable_write.c,\n"
      << "  run paired with load+SAV+Q, target load+SAV+Q <= 1.5 x; undo: the peak memory after " << kUndoChanges
      << "\n"
      << "  changes of every line with undo kept, less the program's own memory (the peak of a session on an\n"
      << "  empty file; both run through GNU time, which forks the editor afresh), target <= the undo bound\n"
      << "  (64 MB) + twice the table's memory;\n"
      << "  terminal: a session typing E, LA, Q on a pseudo-terminal, each once the prompt has shown, minus one\n"
      << "  typing E, Q, against cat of LA's bytes (captured in batch mode) onto a pseudo-terminal, the three in\n"
      << "  turn, the parent draining the terminal until the child ends (cat's time includes its start); target\n"
      << "  <= 1.1 x cat; write calls (strace -c) of the LA session minus those of the one without, and cat's.\n";

  std::vector<std::vector<Case>> all;
  for (const Bench& b : benches) all.push_back(Cases(b.kind()));
  std::vector<std::vector<const Case*>> cases(kinds);
  std::vector<std::vector<Measured>> results(kinds);
  std::vector<KindFigures> figures(kinds);
  for (size_t k = 0; k < kinds; ++k) figures[k].pass = PassSeconds(benches[k].TableMemory(), 501);
  // The cases of both kinds match by position; a case is kept when either name holds the text.
  for (size_t i = 0; i < all[0].size(); ++i) {
    bool keep = false;
    for (size_t k = 0; k < kinds; ++k) keep = keep || wanted(all[k][i].name);
    if (!keep) continue;
    std::cerr << "  " << all[0][i].name << "\n";
    std::vector<Measured*> pair;
    for (size_t k = 0; k < kinds; ++k) {
      cases[k].push_back(&all[k][i]);
      results[k].emplace_back();
    }
    for (size_t k = 0; k < kinds; ++k) {
      pair.push_back(&results[k].back());
      benches[k].Verify(all[k][i], results[k].back());
    }
    WholeRuns(benches, {cases[0].back(), cases[1].back()}, pair, opt.runs);
    for (size_t k = 0; k < kinds; ++k)
      if (!results[k].back().failed) benches[k].Marginal(all[k][i], results[k].back());
  }
  for (size_t k = 0; k < kinds; ++k) {
    Bench& bench = benches[k];
    if (opt.callgrind) {
      std::cerr << "  " << bench.kind().name << ": callgrind\n";
      std::vector<Case> copies;
      for (const Case* c : cases[k]) copies.push_back(*c);
      bench.Callgrind(copies, results[k]);
    }
    for (size_t i = 0; i < cases[k].size(); ++i)
      if (cases[k][i]->floor) figures[k].loadSave = &results[k][i];
    if (wanted("ENC x" + std::to_string(kUndoChanges) + ", undo kept")) {
      std::cerr << "  " << bench.kind().name << ": undo\n";
      figures[k].undo = bench.UndoPeak();
      figures[k].empty = bench.EmptyPeak();
    }
    if (wanted("LA on a terminal")) {
      std::cerr << "  " << bench.kind().name << ": LA on a terminal\n";
      figures[k].terminal = bench.Terminal(strace);
    }
  }

  Tally tally;
  for (size_t k = 0; k < kinds; ++k) PrintTable(benches[k], cases[k], results[k], figures[k], tally);
  std::cout << "\ntargets met: " << tally.met << ", missed: " << tally.missed << "\n";
  return 0;
}
