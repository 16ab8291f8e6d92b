/*
 * Turns the program's arguments into a CommandLine and supplies the help text. ParseCommandLine
 * goes through the arguments once, left to right, checks each value as it is read and stops at the
 * first bad one with a reason in `error`. It carries out nothing itself: even --help just sets a
 * field for the caller to act on.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace {
// The whole text must be the number: "12x" fails because reading stops at the x, and a leading
// space or plus sign fails too. A number too large for T is an error, and `out` then keeps its
// value. For an unsigned T, as with the seed, "-1" is refused here.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

// Written by hand, apart from the parser: a flag added to ParseCommandLine needs its line here as
// well.
std::string CommandLineHelp() {
  return "usage: vermelo [flags]\n"
         "  --data-dir DIR    where progress is stored (default $XDG_DATA_HOME/vermelo,\n"
         "                    else ~/.local/share/vermelo)\n"
         "  --headless        no window: render offscreen, frames of fixed length\n"
         "  --frames N        stop after N frames\n"
         "  --seed N          seed every random source, for reproducible runs\n"
         "  --autoplay N      play N levels by themselves through the pointer, then exit\n"
         "  --assets-dir DIR  bundled content to use instead of the built-in one\n"
         "  --screenshot FILE write the last frame as a PNG when the run ends\n"
         "  --pause-at-exit   end the run with the app going to the background\n"
         "  --ar              play every level in the AR view (emulated camera and floor)\n"
         "  --analytics URL   send the analytics events in batches to URL (http or https)\n"
         "  --model FILE      play a glTF model (.gltf or .glb) as a one-off level; progress\n"
         "                    is not kept unless --data-dir is given\n"
         "  --help            this text\n";
}

// Starts at 1 because argv[0] is the program's name. A repeated flag overwrites the earlier value,
// so "--frames 10 --frames 20" gives 20. On failure `out` keeps what was set by the flags before
// the bad one.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    // Takes the next argument and moves `i` past it, so that the loop does not read the value as a
    // flag. It is taken as it stands, even with leading dashes: "--model --ar" makes "--ar" the
    // file name.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (flag == "--help" || flag == "-h") {
      out.help = true;
    } else if (flag == "--headless") {
      out.headless = true;
    } else if (flag == "--pause-at-exit") {
      out.pauseAtExit = true;
    } else if (flag == "--ar") {
      out.ar = true;
    } else if (flag == "--data-dir") {
      if (!value(v)) return false;
      // An empty `dataDir` is how WebMain.cpp recognises that the flag was not given, so an empty
      // value cannot be passed on as a choice.
      if (v.empty()) {
        error = "--data-dir needs a directory";
        return false;
      }
      out.dataDir = v;
    } else if (flag == "--assets-dir") {
      if (!value(v)) return false;
      out.assetsDir = v;
    } else if (flag == "--frames") {
      if (!value(v)) return false;
      // The number is signed, so "-5" parses and has to be refused by range; the default of -1
      // stands for no limit.
      if (!ParseNumber(v, out.frames) || out.frames < 0) {
        error = "--frames needs a whole number of frames, 0 or more, not '" + v + "'";
        return false;
      }
    } else if (flag == "--autoplay") {
      if (!value(v)) return false;
      // 0 already means a normal run, so it is not accepted as a number of levels.
      if (!ParseNumber(v, out.autoplay) || out.autoplay < 1) {
        error = "--autoplay needs a number of levels, 1 or more, not '" + v + "'";
        return false;
      }
    } else if (flag == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      out.screenshot = v;
    } else if (flag == "--analytics") {
      if (!value(v)) return false;
      // rfind from position 0 tests for a prefix. The match is case-sensitive and looks at nothing
      // after the prefix.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        error = "--analytics needs an http:// or https:// address, not '" + v + "'";
        return false;
      }
      out.analytics = v;
    } else if (flag == "--model") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--model needs a glTF file";
        return false;
      }
      out.model = v;
    } else if (flag == "--seed") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.seed)) {
        error = "--seed needs a whole number 0 or more, not '" + v + "'";
        return false;
      }
      // 0 is a valid seed, so a separate field has to tell that one was given.
      out.hasSeed = true;
    } else {
      error = "unknown flag '" + flag + "'";
      return false;
    }
  }
  return true;
}
