#pragma once
// Runs the built game binary with `args` and returns its exit code; what it prints is kept
// in `output` when asked for (standard output, plus the log when `withLog`).
#include <sys/wait.h>

#include <cstdio>
#include <string>

inline int RunGame(const std::string& args, std::string* output = nullptr, bool withLog = false) {
  std::string cmd = std::string(VERMELO_BINARY_DIR) + "/vermelo " + args +
                    (output ? (withLog ? " 2>&1" : " 2>/dev/null") : " >/dev/null 2>&1");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p))
    if (output) *output += buf;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
