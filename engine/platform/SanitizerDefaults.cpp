// Leak reports from inside the system's GL driver are not ours to mend: Mesa's software
// rasteriser keeps per-context state on its worker threads, which the leak checker sometimes
// sees unreferenced at exit when the machine is loaded. Our own allocations are still checked.
#if defined(__SANITIZE_ADDRESS__) || defined(VERMELO_ASAN)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n";
}
#endif
