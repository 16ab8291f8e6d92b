#pragma once
// Runs the built game binary with `args` and returns its exit code; what it prints is kept
// in `output` when asked for (standard output, plus the log when `withLog`).
#include <sys/wait.h>

#include <cstdio>
#include <string>

inline int RunGame(const std::string& args, std::string* output = nullptr, bool withLog = false) {
  std::string cmd = VERMELO_BINARY_DIR "/vermelo " + args +
                    (output ? (withLog ? " 2>&1" : " 2>/dev/null") : " >/dev/null 2>&1");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p))
    if (output) *output += buf;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#include <signal.h>
#include <unistd.h>

// Runs the game like RunGame and kills it with SIGKILL as soon as a line of its standard
// output contains `line`: a player's phone taking the game away at that moment. True when it
// was killed there (false when it ended before printing the line, or could not start).
inline bool RunGameAndKillAfterLine(const std::string& args, const std::string& line, std::string* output = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string cmd = "exec " + std::string(VERMELO_BINARY_DIR) + "/vermelo " + args + " 2>/dev/null";
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  bool killed = false;
  char buf[512];
  while (!killed && in && fgets(buf, sizeof buf, in)) {
    if (output) *output += buf;
    if (std::string(buf).find(line) != std::string::npos) killed = kill(pid, SIGKILL) == 0;
  }
  if (in) fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
