// Runs the benchmarks and prints their table: every figure is the median of its runs, beside
// its baseline measured in the same runs, with the ratio and the target it is held to. A full
// run also writes the table, with the machine it ran on, to docs/benchmarks.md.
//
//   fangxia_bench [--quick]   --quick runs everything once, to show that it still works, and
//                             leaves docs/benchmarks.md as it is
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "keywords.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kRuns = 7;
// A start takes a tenth of a second, and its wall time swings most on a shared machine.
constexpr int kStartRuns = 21;
constexpr int kTimeoutMs = 300'000;

struct Sample
{
    double program;
    double baseline;
};
using Figures = std::map<std::string, std::vector<Sample>>;

// The bench's own temporary directory: working copies and the programs' diagnostics.
std::string scratchDir;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fangxia_bench: %s\n", what.c_str());
    if (!scratchDir.empty())
        std::filesystem::remove_all(scratchDir);
    std::exit(1);
}

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Runs the program to its end and returns what it printed; startNs is taken just before it is
// spawned. A program that stays silent for too long is killed: nothing may hang a bench run.
// With a platform, the program runs on that Qt platform instead of the bench's.
std::string run(const std::vector<std::string> &command, long long *startNs = nullptr,
    const std::string &platform = {})
{
    std::vector<std::string> settings;
    for (char **entry = environ; *entry; ++entry) {
        if (platform.empty() || std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            settings.emplace_back(*entry);
    }
    if (!platform.empty())
        settings.push_back("QT_QPA_PLATFORM=" + platform);
    std::vector<char *> environment;
    for (std::string &setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        fail(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Diagnostics are shown only when the program fails: Qt's warnings are noise.
    const std::string log = scratchDir + "/stderr";
    posix_spawn_file_actions_addopen(
        &actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> argv;
    for (const std::string &arg : command)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    if (startNs)
        *startNs = monotonicNs();
    pid_t pid = 0;
    const int spawned
        = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
        fail(command[0] + ": " + std::strerror(spawned));

    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd readable {out[0], POLLIN, 0};
        if (poll(&readable, 1, kTimeoutMs) == 0) {
            kill(pid, SIGKILL);
            fail(command[0] + " stopped answering");
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream diagnostics(log);
        std::fprintf(
            stderr, "%s", std::string(std::istreambuf_iterator<char>(diagnostics), {}).c_str());
        fail(command[0] + " failed");
    }
    return text;
}

// One start of a window program: wall time from its spawn to its first shown window, and its
// peak RSS until then.
struct Start
{
    double ms;
    double mb;
};

Start start(const std::vector<std::string> &command, const std::string &platform = {})
{
    long long startNs = 0;
    const std::string report = run(command, &startNs, platform);
    long long shownNs = 0;
    long rssKb = 0;
    if (std::sscanf(report.c_str(), "%lld %ld", &shownNs, &rssKb) != 2 || rssKb <= 0)
        fail(command[0] + " gave no start-up report");
    return {double(shownNs - startNs) / 1e6, double(rssKb) / 1024.0};
}

// Runs one round's steps in an order of its own: in a fixed order, what one program leaves
// behind (the page cache, the processor's clock) falls on the same neighbour every round.
void runShuffled(std::vector<std::function<void()>> steps)
{
    static std::mt19937 random(20261217); // the same orders in every bench run
    std::shuffle(steps.begin(), steps.end(), random);
    for (const auto &step : steps)
        step();
}

// One offscreen screen at 125 % of that many pixels: 1366×768 less a 40-pixel panel, where the
// window does not fit, or 1920×1080, where it does.
std::string screenAt125(int width, int height)
{
    const std::string file
        = scratchDir + "/screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json";
    std::ofstream(file) << R"({"screens": [{"name": "screen", "width": )" << width
                        << R"(, "height": )" << height << R"(, "logicalDpi": 120}]})";
    return "offscreen:configfile=" + file;
}

// The window with no collection is the baseline of both collections' start-ups; the start-up where
// the window fits at 125 % that of the start-up at that scale where it does not.
void measureStartUps(int runs, Figures &small, Figures &large)
{
    const std::string laptop = screenAt125(1366, 728);
    const std::string fullHd = screenAt125(1920, 1080);
    const int warmUps = runs > 1 ? 1 : 0;
    for (int i = 0; i < warmUps + runs; ++i) {
        Start noCollection {}, program {}, programLarge {}, programLaptop {}, programFullHd {},
            untranslated {};
        runShuffled({[&] { noCollection = start({BENCH_STARTUP_NO_COLLECTION}); },
            [&] { program = start({BENCH_STARTUP}); },
            [&] { programLaptop = start({BENCH_STARTUP}, laptop); },
            [&] { programFullHd = start({BENCH_STARTUP}, fullHd); },
            [&] { programLarge = start({BENCH_STARTUP_LARGE}); },
            [&] {
                untranslated = start({BENCH_STARTUP_UNTRANSLATED});
            }});
        if (i < warmUps)
            continue;
        small["startup"].push_back({program.ms, noCollection.ms});
        small["startup-translated"].push_back({program.ms, untranslated.ms});
        small["startup-laptop"].push_back({programLaptop.ms, programFullHd.ms});
        small["rss"].push_back({program.mb, noCollection.mb});
        large["startup"].push_back({programLarge.ms, noCollection.ms});
        large["rss"].push_back({programLarge.mb, noCollection.mb});
    }
}

// A whole run of a program without a window, from its spawn to its end.
double elapsedMs(const std::vector<std::string> &command)
{
    long long startNs = 0;
    run(command, &startNs);
    return double(monotonicNs() - startNs) / 1e6;
}

// A user's collection file: the start-up on it against the start-up on the embedded collection
// (the same 955 records, as a file), and --convert against a run that only starts the process.
void measureCollectionFiles(int runs, Figures &figures)
{
    const std::string out = scratchDir + "/converted";
    const int warmUps = runs > 1 ? 1 : 0;
    for (int i = 0; i < warmUps + runs; ++i) {
        Start embedded {}, file {}, jet {};
        double processOnly = 0, jetToDatabase = 0, sourceToDatabase = 0, databaseToSource = 0;
        runShuffled({[&] { embedded = start({BENCH_STARTUP}); },
            [&] {
                file = start({BENCH_STARTUP, BENCH_SHIPPED_DATABASE});
            },
            [&] {
                jet = start({BENCH_STARTUP, BENCH_JET_FILE});
            },
            [&] {
                processOnly = elapsedMs({BENCH_PROGRAM, "--version"});
            },
            [&] {
                jetToDatabase
                    = elapsedMs({BENCH_PROGRAM, "--convert", BENCH_JET_FILE, out + ".sqlite"});
            },
            [&] {
                sourceToDatabase = elapsedMs(
                    {BENCH_PROGRAM, "--convert", BENCH_SHIPPED_SOURCE, out + ".sqlite"});
            },
            [&] {
                databaseToSource
                    = elapsedMs({BENCH_PROGRAM, "--convert", BENCH_SHIPPED_DATABASE, out + ".tsv"});
            }});
        if (i < warmUps)
            continue;
        figures["startup-file"].push_back({file.ms, embedded.ms});
        figures["startup-jet"].push_back({jet.ms, embedded.ms});
        figures["rss-file"].push_back({file.mb, embedded.mb});
        figures["convert-jet"].push_back({jetToDatabase, processOnly});
        figures["convert-source"].push_back({sourceToDatabase, processOnly});
        figures["convert-database"].push_back({databaseToSource, processOnly});
    }
}

void measureCommands(const char *program, int runs, Figures &figures)
{
    const std::string output = run({program, std::to_string(runs)});
    size_t begin = 0;
    while (begin < output.size()) {
        size_t end = output.find('\n', begin);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(begin, end - begin);
        begin = end + 1;
        char figure[64];
        Sample sample {};
        if (std::sscanf(line.c_str(), "%63s %lf %lf", figure, &sample.program, &sample.baseline)
            != 3)
            fail(std::string(program) + " printed: " + line);
        figures[figure].push_back(sample);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians
{
    double program;
    double baseline;
};

Medians medians(const Figures &figures, const std::string &figure)
{
    const auto found = figures.find(figure);
    if (found == figures.end() || found->second.empty())
        fail("no figure " + figure);
    std::vector<double> program, baseline;
    for (const Sample &sample : found->second) {
        program.push_back(sample.program);
        baseline.push_back(sample.baseline);
    }
    return {median(program), median(baseline)};
}

std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string milliseconds(double ms)
{
    return format(ms < 10 ? "%.2f ms" : "%.0f ms", ms);
}

// How a figure is judged: its text and whether the medians meet it.
struct Target
{
    std::string text;
    std::function<bool(const Medians &)> met;
};

Target ratioAtMost(double ratio)
{
    return {format("≤ %.1f×", ratio), [ratio](const Medians &m) {
                return m.program <= ratio * m.baseline;
            }};
}

Target msAtMost(double ms)
{
    return {format("≤ %.0f ms", ms), [ms](const Medians &m) {
                return m.program <= ms;
            }};
}

Target both(const Target &a, const Target &b)
{
    return {a.text + ", " + b.text, [a, b](const Medians &m) {
                return a.met(m) && b.met(m);
            }};
}

struct Row
{
    std::string label;
    const char *figure;
    const char *baseline; // nullptr: a figure without a baseline
    std::optional<Target> target = {};
    bool megabytes = false; // a memory figure, compared by difference rather than ratio
};

// printf into a string: the table is printed and, after a full run, written to a file.
template<typename... Args>
void append(std::string &out, const char *pattern, Args... args)
{
    const size_t start = out.size();
    out.resize(start + size_t(std::snprintf(nullptr, 0, pattern, args...)) + 1);
    std::snprintf(out.data() + start, out.size() - start, pattern, args...);
    out.pop_back(); // snprintf's terminating NUL
}

void appendRows(
    std::string &out, const char *heading, const Figures &figures, const std::vector<Row> &rows)
{
    append(out, "\n%s\n\n", heading);
    out += "| Figure | Program | Baseline | Ratio | Target | Met |\n";
    out += "|---|--:|---|--:|---|---|\n";
    for (const Row &row : rows) {
        const Medians m = medians(figures, row.figure);
        const auto amount = [&row](double value) {
            return row.megabytes ? format("%.1f MB", value) : milliseconds(value);
        };
        std::string baseline = "—", ratio = "—";
        if (row.baseline) {
            baseline = std::string(row.baseline) + ", " + amount(m.baseline);
            ratio = row.megabytes ? format("%+.1f MB", m.program - m.baseline)
                                  : format("%.2f×", m.program / m.baseline);
        }
        append(out, "| %s | %s | %s | %s | %s | %s |\n", row.label.c_str(),
            amount(m.program).c_str(), baseline.c_str(), ratio.c_str(),
            row.target ? row.target->text.c_str() : "—",
            row.target ? (row.target->met(m) ? "yes" : "**no**") : "—");
    }
}

// The start-up rows followed by the commands' rows, which both collections share but for the
// searches' targets: against the search statement, and for a keyword that the collection has,
// against today's one LIKE per column with the keyword as typed and against a memmem scan.
std::vector<Row> withCommandRows(std::vector<Row> rows, const Target &searchTarget,
    const Target &pinyinTarget, const std::optional<Target> &likeTarget = {},
    const std::optional<Target> &scanTarget = {})
{
    const std::string hit = std::string("Search ") + kHitKeyword;
    const std::string traditional = std::string("Search ") + kTraditionalKeyword;
    const std::string miss = std::string("Search ") + kMissKeyword + " (no hits)";
    const std::string handlerOnly = ", handler only";
    const char *statement = "search statement";
    const char *like = "one-form LIKE query";
    const char *scan = "memmem scan, folded";
    const char *oneByOne = "one byte at a time";
    rows.insert(rows.end(),
        {{hit, "search-hit", statement, searchTarget},
            {hit + handlerOnly, "search-hit-handler", statement},
            {hit, "search-hit-like", like, likeTarget},
            {hit, "search-hit-memmem", scan, scanTarget},
            {traditional, "search-traditional", statement, searchTarget},
            {traditional, "search-traditional-like", like, likeTarget},
            {traditional, "search-traditional-memmem", scan, scanTarget},
            {miss, "search-miss", statement, searchTarget},
            {miss + handlerOnly, "search-miss-handler", statement},
            {std::string("Search ") + kWordsKeyword + " (words)", "search-words", statement},
            {std::string("Search ") + kPinyinKeyword + " (pinyin)", "search-pinyin", statement,
                pinyinTarget},
            {"Keyword scan, 16-byte blocks", "scan-blocks", oneByOne},
            {"Show a recipe (click to text)", "show", "setPlainText"},
            {"Listing (刷新)", "listing", "listing query"},
            {"Zoom a step (Ctrl+=, Ctrl+-)", "zoom-step", nullptr, msAtMost(16)},
            {"Paging, worst step", "paging-worst", nullptr, msAtMost(16)},
            {"Paging, median step", "paging-median", nullptr}});
    return rows;
}

std::string firstLineWith(const char *file, const std::string &key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0)
            return line.substr(line.find(':') + 1);
    }
    return "?";
}

void appendMachine(std::string &out, int runs)
{
    std::string cpu = firstLineWith("/proc/cpuinfo", "model name");
    cpu.erase(0, cpu.find_first_not_of(' '));
    const double memoryGb = std::atof(firstLineWith("/proc/meminfo", "MemTotal").c_str()) / 1048576;
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    append(out, "Machine: %ld cores (nproc), %s, %.1f GB memory. Qt %s. Run %s. ",
        sysconf(_SC_NPROCESSORS_ONLN), cpu.c_str(), memoryGb, BENCH_QT_VERSION, date);
    if (runs == 1) {
        out += "Each figure: one run (quick: times mean little).\n";
        return;
    }
    append(out,
        "Each figure: the median of %d runs, after one warm-up run; the start-ups and --convert "
        "runs: of %d rounds, each with its programs in an order of its own.\n",
        runs, kStartRuns);
}

void writeTableFile(const std::string &table)
{
    std::ofstream file(BENCH_TABLE_FILE, std::ios::trunc);
    file << "# Benchmarks\n\n"
         << "Written by `tools/bench.sh` (a full run; `--quick` leaves this file as it is). What "
            "each figure measures and what its baseline is: "
            "[performance-notes.md](performance-notes.md).\n\n"
         << table;
    if (!file.flush())
        fail(std::string("cannot write ") + BENCH_TABLE_FILE);
    std::printf("\nWritten to %s\n", BENCH_TABLE_FILE);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    if (argc > 2 || (argc == 2 && !quick)) {
        std::fprintf(stderr, "usage: fangxia_bench [--quick]\n");
        return 2;
    }
    const int runs = quick ? 1 : kRuns;

    // A temporary directory of our own, gone at the end whatever the runs leave in it.
    char dir[] = "/tmp/fangxia-bench-XXXXXX";
    if (!mkdtemp(dir))
        fail(std::strerror(errno));
    scratchDir = dir;
    setenv("TMPDIR", dir, 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    // Its one screen, 800×800, holds the designed window: the start-ups are those of today.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    Figures small, large, files;
    const int startRuns = quick ? 1 : kStartRuns;
    measureStartUps(startRuns, small, large);
    measureCollectionFiles(startRuns, files);
    measureCommands(BENCH_COMMANDS, runs, small);
    measureCommands(BENCH_COMMANDS_LARGE, runs, large);
    std::filesystem::remove_all(dir);
    // Opening the file from the window, beside the start-ups on it in this run.
    const std::vector<Sample> &startUps = files["startup-file"];
    for (size_t i = 0; i < small["open-file"].size() && !startUps.empty(); ++i)
        files["open-file"].push_back(
            {small["open-file"][i].program, startUps[i % startUps.size()].program});

    std::string table;
    appendMachine(table, runs);
    const Target searchTarget = ratioAtMost(2);
    const char *noCollection = "the same window with no collection";
    appendRows(table, "Shipped collection, 955 records:", small,
        withCommandRows(
            {{"Start-up to the shown window", "startup", noCollection, ratioAtMost(1.1)},
                {"Start-up on 1366×768 at 125 % with a panel (scroll area)", "startup-laptop",
                    "on 1920×1080 at 125 %, where it fits"},
                {"Peak RSS at start-up", "rss", noCollection,
                    Target {"≤ baseline + 2 MB",
                        [](const Medians &m) {
                            return m.program <= m.baseline + 2;
                        }},
                    true},
                // At 100,000 records the listing the search replaces is larger than its result.
                {"Resident memory, first pinyin search", "search-pinyin-rss", "before it",
                    Target {"≤ baseline + 1 MB",
                        [](const Medians &m) {
                            return m.program <= m.baseline + 1;
                        }},
                    true},
                {"Start-up to the shown window", "startup-translated",
                    "the same without Qt's translation", ratioAtMost(1.1)},
                {"Loading Qt's Chinese translation (part of every start-up)", "qt-translation",
                    nullptr},
                {"Export the longest recipe as PDF", "export-pdf", nullptr, msAtMost(300)}},
            searchTarget, msAtMost(10)));
    appendRows(table, "Generated collection, 100,000 records:", large,
        withCommandRows({{"Start-up to the shown window", "startup", noCollection, msAtMost(1000)},
                            {"Peak RSS at start-up", "rss", noCollection, {}, true}},
            both(searchTarget, msAtMost(300)), msAtMost(300), ratioAtMost(1.2), ratioAtMost(2)));
    const std::string started = "start-up, embedded";
    appendRows(table,
        "A user's collection file (the Jet 4 file: the largest Jet fixture, 11 records, "
        "344 KB; no tool here writes a 955-record one):",
        files,
        {{"Start-up on the shipped collection as a SQLite file", "startup-file", started.c_str(),
             ratioAtMost(1.3)},
            {"Opening that file from the window (a drop, until the list shows it)", "open-file",
                "start-up on that file", ratioAtMost(1.3)},
            {"Start-up on the Jet 4 file", "startup-jet", started.c_str()},
            {"Peak RSS, start-up on the SQLite file", "rss-file", started.c_str(), {}, true},
            {"--convert Jet 4 file to .sqlite", "convert-jet", "--version", msAtMost(200)},
            {"--convert 955 records, .tsv to .sqlite", "convert-source", "--version",
                msAtMost(200)},
            {"--convert 955 records, .sqlite to .tsv", "convert-database", "--version",
                msAtMost(200)}});
    std::fputs(table.c_str(), stdout);
    if (!quick)
        writeTableFile(table);
    return 0;
}
