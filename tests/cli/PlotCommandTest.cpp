// orvane-cli plot: each kind draws its picture into PNG or SVG without a
// display, and the refusals and usage errors end with their codes and leave
// existing files alone.
#ifdef ORVANE_PLOTS
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;
using test::ScratchDir;

// Draws plots through the command line and inspects the files it leaves. Plot() puts the plot
// command in front of the arguments and runs it without a display. The first test recognises the
// formats by their opening bytes and then looks into chosen pictures for size and caption, so
// those later checks need the files its loop has drawn. The second test runs commands that must
// fail without leaving a picture, then shows that --overwrite lifts the refusal of an existing
// file.
std::string Example() { return (test::SourceDir() / "examples" / "reactor").string(); }

// Without a display, and with a platform asked for that would need one: the
// command draws offscreen all the same.
CliRun Plot(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "plot");
  // The two display variables are removed whatever the test machine has set. As xcb is Qt's X11
  // platform, drawing succeeds only if the command does not follow this setting.
  return test::RunCliWithEnvironment("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ",
                                     dir.path(), args);
}

TEST(PlotCommand, EveryKindDrawsItsPicture) {
  ScratchDir dir;
  // The file name serves as the --out argument, as the expected line on stdout and, by its ending,
  // as the choice of format check.
  struct Row {
    std::vector<std::string> args;
    const char* file;
  };
  const Row rows[] = {
      {{"item", Example(), "--item", "WeldCrack"}, "item.png"},
      {{"dm", Example()}, "dm.svg"},
      {{"scores", Example(), "--weights", "item"}, "scores.png"},
      {{"robustness", Example()}, "robustness.svg"},
      {{"robustness", Example(), "--robustness", "experts", "--size", "1200x800"}, "rx.png"},
      {{"robustness", Example(), "--robustness", "items", "--leave-out", "2"}, "leave2.svg"},
      {{"crossval", Example(), "--train", "2..N-1", "--max-splits", "20"}, "crossval.svg"},
      {{"scores", Example()}, "scores.pdf"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    std::vector<std::string> args = r.args;
    args.insert(args.end(), {"--out", r.file});
    const CliRun run = Plot(dir, args);
    // A failure ends the whole test, not just this row, as the checks below read files from
    // several rows.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(r.file) + "\n");
    const std::string bytes = test::ReadFileBytes(dir / r.file);
    if (std::string(r.file).ends_with(".png")) {
      // These eight bytes are the PNG signature. A shorter file gives a shorter substr and fails
      // the comparison instead of throwing.
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    } else if (std::string(r.file).ends_with(".pdf")) {
      // Searching backwards from position 0 can match only at the start, so this means "begins
      // with".
      EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    } else {
      EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
      // No SVG row passes --size, so this is the default size.
      EXPECT_NE(bytes.find("viewBox=\"0 0 900 600\""), std::string::npos);
    }
  }
  // The PNG has the size asked for: width and height in its header.
  const std::string png = test::ReadFileBytes(dir / "rx.png");
  // PNG stores numbers with the highest byte first. The casts keep bytes from 0x80 up from turning
  // negative where char is signed: 1200 is 00 00 04 B0, and 4 * 256 + 176 gives 1200 only with B0
  // read as 176.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The width follows the 8-byte signature and the length and type of the first chunk, 4 bytes
  // each, hence offset 16; the height comes 4 bytes later.
  EXPECT_EQ(be32(16), 1200);
  EXPECT_EQ(be32(20), 800);
  // The caption names the case, the settings and the version, unless told not to.
  const std::string svg = test::ReadFileBytes(dir / "dm.svg");
  EXPECT_NE(svg.find("reactor, global weights with DM optimisation, power 1, overshoot 0.1, "
                     "chi2 new, info new (Orvane 1.0)"),
            std::string::npos);
  // With ten seed items 2..N-1 becomes 2 to 9, and the caption lists the sizes one by one.
  EXPECT_NE(test::ReadFileBytes(dir / "crossval.svg").find("training sizes 2 3 4 5 6 7 8 9"),
            std::string::npos);
  ASSERT_EQ(Plot(dir, {"dm", Example(), "--no-caption", "--out", "bare.svg"}).exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(dir / "bare.svg").find("(Orvane 1.0)"), std::string::npos);
}

TEST(PlotCommand, RefusalsAndUsageErrors) {
  ScratchDir dir;
  // Known content that is no picture, so that any write to the file shows.
  test::WriteFileBytes(dir / "taken.png", "old");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // Code 2 stands for a wrong argument, 4 for a file that exists and 1 for a request the analysis
  // refuses. The messages are fragments to be found in stderr, not whole lines.
  const Row rows[] = {
      {"no picture format",
       {"item", Example(), "--out", "x.jpg"},
       2,
       "--out: the file name must end in .png, .svg or .pdf"},
      {"unknown item",
       {"item", Example(), "--item", "Nothing", "--out", "x.png"},
       2,
       "No item `Nothing` in the case"},
      {"bad size", {"item", Example(), "--size", "12", "--out", "x.png"}, 2, "--size: expected"},
      {"existing file",
       {"item", Example(), "--out", "taken.png"},
       4,
       "taken.png already exists; use --overwrite to replace it"},
      {"scores after an analysis",
       {"scores", Example(), "--robustness", "items", "--out", "x.png"},
       1,
       "After a robustness analysis the experts' records hold"},
      {"the run refused",
       {"scores", Example(), "--weights", "equal", "--optimisation", "--out", "x.png"},
       1,
       "DM optimization can be performed with the Global and Item Weights only"},
      {"robustness with equal weights",
       {"robustness", Example(), "--weights", "equal", "--no-optimisation", "--out", "x.png"},
       1,
       "Can`t run robustness/items with equal weights"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CliRun run = Plot(dir, r.args);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.err;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    // No row may create x.png, so the check holds across rows; taken.png is checked after the
    // loop.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  }
  EXPECT_EQ(test::ReadFileBytes(dir / "taken.png"), "old");
  // The same arguments as in the existing file row plus --overwrite, so the flag alone makes the
  // difference.
  const CliRun replaced = Plot(dir, {"item", Example(), "--out", "taken.png", "--overwrite"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_NE(test::ReadFileBytes(dir / "taken.png"), "old");
  // --item where the plot is not of one item: said, and drawn anyway.
  const CliRun extra = Plot(dir, {"scores", Example(), "--item", "WeldCrack", "--out", "s.png"});
  EXPECT_EQ(extra.exitCode, 0);
  EXPECT_NE(extra.err.find("--item has no effect: the scores plot is not of one item"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane

#endif  // ORVANE_PLOTS
