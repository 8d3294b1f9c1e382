// Benchmark driver for bench/run: generates the bench files, times the editor
// and its peer tools without a shell in between (fork, exec, wait4), measures
// the marginal cost of one more command, counts instructions with callgrind
// when valgrind is present, and prints one table with the targets.
//
//   driver [--quick] [--no-callgrind] [--only SUBSTRING] PROGRAM WORKDIR
//   driver --generate DIR   (writes the bench files to DIR/ascii and DIR/utf8)
//
// --quick takes 5 runs a figure instead of 11, a shorter marginal span and
// no callgrind.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Runs argv in dir with stdin and stdout redirected (empty: /dev/null) and
// stderr to errPath (empty: /dev/null); the time is from fork to the end of
// the child.
RunResult Run(const std::vector<std::string>& argv, const std::string& dir, const std::string& inPath,
              const std::string& outPath, const std::string& errPath = "", const char* locale = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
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
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

// ---------------------------------------------------------------- cases

// A file kind: its locale and the texts the cases search for in it.
struct Kind {
  std::string name;
  std::string title;
  const char* locale;
  std::string search;    // a two-character text in about one line of 150
  std::string rFrom, rTo;  // a character in many lines and its replacement
  std::string raFrom, raTo;
  std::vector<std::string> hide;  // LX commands that hide about half the lines
  bool utf8 = false;              // the UTF-8 file: peers that count characters
};

struct Case {
  std::string name;
  std::string file;                   // full, padded, tabs or nl
  std::vector<std::string> setup;     // typed once after loading
  std::vector<std::string> unit;      // the commands measured, repeated
  int perUnit = 1;                    // commands a unit counts for
  bool repeatable = true;             // false: sessions of 1 and 0 units
  bool save = true;                   // SAV before Q
  bool alwaysLists = false;           // lists whatever the echo setting
  std::vector<std::string> peer;      // {in} is the input file
  bool peerToFile = true;             // the peer's stdout is its result
  bool compare = false;               // saved file and peer result agree?
  double ratioTarget = 0.8;           // 0: no target (no peer)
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
         " if (p > 2) $0 = substr($0, 3, p - 3) " + moved + " substr($0, p + 1); print }";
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
  add({.name = "load+SAV+Q", .file = "full", .unit = {}, .repeatable = false,
       .peer = {"cp", "{in}", "out.txt"}, .peerToFile = false, .compare = true, .ratioTarget = 1.8});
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
       .peer = {"tr", "!-~", "\"-~!"}, .ratioTarget = 1.0});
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
       .unit = {"SM", "SME"}, .perUnit = 2, .save = false, .ratioTarget = 0});
  return cases;
}

// ---------------------------------------------------------------- measuring

struct Options {
  bool quick = false;
  bool callgrind = true;
  std::string only;
  std::string program;
  std::string work;
  int runs = 11;
  double marginalSpan = 0.04;  // seconds of commands a marginal session adds
};

struct Measured {
  double editor = NAN, peer = NAN, ratio = NAN, ratioLo = NAN, ratioHi = NAN;
  long peakKb = 0;
  std::optional<bool> same;
  double marginalOff = NAN, marginalOffSpread = NAN, marginalOn = NAN, marginalOnSpread = NAN;
  double irOff = NAN, irOn = NAN;
  bool failed = false;
  std::string failure;
};

class Bench {
 public:
  Bench(Options options, Kind kind) : opt_(std::move(options)), kind_(std::move(kind)) {
    dir_ = opt_.work + "/" + kind_.name;
    mkdir(dir_.c_str(), 0755);
    Generate(dir_, kind_.name == "utf8");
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

  RunResult Peer(const Case& c) {
    std::vector<std::string> argv;
    for (auto a : c.peer) argv.push_back(a == "{in}" ? Source(c) : a);
    // tr reads only standard input.
    std::string in = c.peer[0] == "tr" ? Source(c) : "";
    // The tools run in their byte mode, their fastest (see Window); perl
    // decodes UTF-8 by its own switches.
    return Run(argv, dir_, in, c.peerToFile ? dir_ + "/out.txt" : "", "", "C");
  }

  Measured Measure(const Case& c) {
    Measured m;
    auto check = [&](const RunResult& r, const char* what) {
      if (r.status != 0 && !m.failed) {
        m.failed = true;
        m.failure = std::string(what) + " ended with status " + std::to_string(r.status);
      }
    };
    // Does the peer give the file the editor saves?
    check(Editor(c, kWhole, true, dir_), "editor");
    if (!c.peer.empty()) {
      check(Peer(c), "peer");
      if (c.compare) m.same = ReadFile(dir_ + "/f.txt") == ReadFile(dir_ + "/out.txt");
    }
    if (m.failed) return m;

    // Whole runs, pair by pair, the order alternating.
    std::vector<double> ed, peer, ratio;
    for (int i = 0; i < opt_.runs; ++i) {
      RunResult a, b;
      if (i % 2 == 0 || c.peer.empty()) {
        a = Editor(c, kWhole, true, dir_);
        if (!c.peer.empty()) b = Peer(c);
      } else {
        b = Peer(c);
        a = Editor(c, kWhole, true, dir_);
      }
      check(a, "editor");
      ed.push_back(a.seconds);
      m.peakKb = std::max(m.peakKb, a.maxRssKb);
      if (!c.peer.empty()) {
        peer.push_back(b.seconds);
        ratio.push_back(a.seconds / b.seconds);
      }
    }
    m.editor = Median(ed);
    if (!c.peer.empty()) {
      m.peer = Median(peer);
      m.ratio = Median(ratio);
      m.ratioLo = Quantile(ratio, 0.25);
      m.ratioHi = Quantile(ratio, 0.75);
    }

    // Marginal cost: sessions of lo and hi units, interleaved.
    if (!c.unit.empty()) {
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
          check(a, "editor");
          check(b, "editor");
          diff.push_back((b.seconds - a.seconds) / (hi - lo) / c.perUnit);
        }
        double med = Median(diff);
        double spread = (Quantile(diff, 0.75) - Quantile(diff, 0.25)) / 2;
        if (c.repeatable == false) spread /= std::sqrt(runs);  // a single command's noise, halved by the median
        (echoOff ? m.marginalOff : m.marginalOn) = med;
        (echoOff ? m.marginalOffSpread : m.marginalOnSpread) = spread;
      }
    }
    return m;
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
    long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN) - 1);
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

  const Kind& kind() const { return kind_; }
  const std::string& dir() const { return dir_; }

 private:
  Options opt_;
  Kind kind_;
  std::string dir_;
};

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

std::string Mark(bool met) { return met ? "yes" : "NO"; }

struct Tally {
  int met = 0, missed = 0;
  std::string Check(bool ok) {
    ++(ok ? met : missed);
    return Mark(ok);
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
    std::cerr << "usage: driver [--quick] [--no-callgrind] [--only TEXT] PROGRAM WORKDIR\n";
    return 2;
  }
  // Sessions run in their own directories: the paths must not depend on the cwd.
  char* program = realpath(positional[0].c_str(), nullptr);
  char* work = realpath(positional[1].c_str(), nullptr);
  if (!program || !work) {
    std::cerr << "no such program or directory\n";
    return 2;
  }
  opt.program = program;
  opt.work = work;
  std::free(program);
  std::free(work);
  if (opt.quick) {
    opt.runs = 5;
    opt.marginalSpan = 0.01;
    opt.callgrind = false;
  }
  if (opt.callgrind && std::system("valgrind --version >/dev/null 2>&1") != 0) opt.callgrind = false;

  std::vector<Kind> kinds = {
      {"ascii", "ASCII full table: 16380 lines of 40-160 random printable characters, CR LF (LC_ALL=C)", "C", "ab",
       "e", "E", "a", "b", {"S", "LX /x/"}},
      {"utf8", "UTF-8 full table: 16380 lines of 40-160 accented Latin, Cyrillic and ASCII characters, CR LF (LC_ALL=C.UTF-8);\n"
       "peers count characters: sed and grep windows by a byte pattern for one character, perl -CSD for the rest",
       "C.UTF-8", "да", "е", "Е", "а", "б", {"S", "LX /о/", "LX /е/", "LX /а/"}, true},
  };

  std::cout << "Tarnwick bench: " << opt.program << (opt.quick ? " (quick: " : " (")
            << opt.runs << " interleaved runs a figure"
            << (opt.callgrind ? ", callgrind instruction counts" : ", no callgrind") << ")\n"
            << "whole run: start, load, command with echo off (E), SAV, Q, median ms; peer: the tool doing the same work;\n"
            << "ratio: editor / peer, median of pairs [quartiles]; same: the saved file equals the peer's output;\n"
            << "marginal: ms one more command adds (sessions of 1+N and 1 commands; 0 and 1 where a command\n"
            << "cannot repeat), echo off (E) and listing on; Ir: callgrind instructions of one more command;\n"
            << "targets: ratio <= 0.8 (load+SAV+Q 1.8, ENC 1.0), E off < 2 ms, listing < 4 ms, peak < 16 MB ASCII,\n"
            << "< 24 MB UTF-8, UTF-8 whole run within 1.5x of ASCII.\n";

  Tally tally;
  std::map<size_t, double> asciiWhole;
  for (const Kind& kind : kinds) {
    Bench bench(opt, kind);
    std::vector<Case> all = Cases(kind), cases;
    for (auto& c : all)
      if (opt.only.empty() || c.name.find(opt.only) != std::string::npos) cases.push_back(c);
    std::vector<Measured> results;
    for (const Case& c : cases) {
      std::cerr << "  " << kind.name << ": " << c.name << "\n";
      results.push_back(bench.Measure(c));
    }
    if (opt.callgrind) {
      std::cerr << "  " << kind.name << ": callgrind\n";
      bench.Callgrind(cases, results);
    }

    bool utf8 = kind.name == "utf8";
    double memoryTarget = utf8 ? 24 : 16;
    std::cout << "\n" << kind.title << "\n";
    std::vector<std::string> head = {"case", "editor ms", "peer", "peer ms", "ratio [q1-q3]", "<=", "met", "same",
                                     "E off ms", "<2", "listing ms", "<4", "Ir E off", "Ir listing", "peak MB", "met"};
    if (utf8) {
      head.push_back("vs ASCII");
      head.push_back("<=1.5");
    }
    std::vector<size_t> widths = {22, 9, 8, 7, 18, 4, 3, 4, 12, 3, 12, 3, 8, 10, 7, 3, 8, 5};
    PrintRow(head, widths);
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const Measured& m = results[i];
      if (m.failed) {
        std::cout << Pad(c.name, widths[0]) << " failed: " << m.failure << "\n";
        ++tally.missed;
        continue;
      }
      std::vector<std::string> row = {c.name, Fixed(m.editor * 1e3, 1)};
      row.push_back(c.peer.empty() ? "-" : c.peer[0]);
      row.push_back(Fixed(m.peer * 1e3, 1));
      row.push_back(c.peer.empty() ? "-" : Fixed(m.ratio, 2) + " [" + Fixed(m.ratioLo, 2) + "-" + Fixed(m.ratioHi, 2) + "]");
      row.push_back(c.ratioTarget > 0 ? Fixed(c.ratioTarget, 1) : "-");
      row.push_back(c.ratioTarget > 0 ? tally.Check(m.ratio <= c.ratioTarget) : "-");
      row.push_back(m.same ? (*m.same ? "yes" : "no") : "-");
      if (c.unit.empty()) {
        row.insert(row.end(), {"-", "-", "-", "-", "-", "-"});
      } else {
        row.push_back(Fixed(m.marginalOff * 1e3, 2) + "±" + Fixed(m.marginalOffSpread * 1e3, 2));
        row.push_back(tally.Check(m.marginalOff < 0.002));
        row.push_back(Fixed(m.marginalOn * 1e3, 2) + "±" + Fixed(m.marginalOnSpread * 1e3, 2));
        row.push_back(tally.Check(m.marginalOn < 0.004));
        row.push_back(Instructions(m.irOff));
        row.push_back(Instructions(m.irOn));
      }
      row.push_back(Fixed(m.peakKb / 1024.0, 1));
      row.push_back(tally.Check(m.peakKb / 1024.0 < memoryTarget));
      if (utf8) {
        // The UTF-8 cases search other texts: they match the ASCII ones by position.
        auto it = asciiWhole.find(i);
        if (it != asciiWhole.end()) {
          double r = m.editor / it->second;
          row.push_back(Fixed(r, 2));
          row.push_back(tally.Check(r <= 1.5));
        }
      } else {
        asciiWhole[i] = m.editor;
      }
      PrintRow(row, widths);
    }
  }
  std::cout << "\ntargets met: " << tally.met << ", missed: " << tally.missed << "\n";
  return 0;
}
