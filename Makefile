SHELL := /bin/bash
# The whole set-up of a fresh Debian machine: `make play` builds and runs the game,
# `make test` builds and runs every test. Both install what they need first.
PACKAGES := cmake g++ make pkg-config ninja-build nlohmann-json3-dev libsdl2-dev libepoxy-dev \
  libglm-dev libbullet-dev libspng-dev libpng-dev libfreetype-dev fonts-dejavu-core \
  libopenal-dev libtinygltf-dev libimgui-dev libgtest-dev libgmock-dev googletest \
  libbenchmark-dev libgl1-mesa-dri libegl-mesa0 libegl1 libegl-dev libgles2 xvfb xauth xdotool libx11-dev \
  clang libclang-rt-14-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
BUILD_DIR := build

.PHONY: deps configure build play test asan-test bench fuzz clean web web-packages web-serve web-test web-bench

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then \
	    echo "Missing packages: $$missing -- run 'make deps' as root (or apt-get install them) first."; exit 1; \
	  fi; \
	  echo "Installing: $$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	fi

configure: deps
	@cmake --preset default -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The summary, and on a failure the failing tests again, alone, with their whole output: in a
# parallel run the reason is easily lost among the passing tests' lines.
# A test that fails only among the others (load, timing) passes alone, so what it said the first
# time is shown as well.
CTEST_AND_REPORT = ctest -j $(JOBS) --output-on-failure > ctest.log 2>&1; rc=$$?; tail -n 40 ctest.log; \
  if [ $$rc -ne 0 ]; then echo "--- what the failing tests said in the whole run:"; \
  grep -B 3 -A 12 -E ': Failure$$|ERROR: AddressSanitizer|runtime error:|LeakSanitizer' ctest.log | head -n 200; \
  echo "--- failing tests, run again alone:"; \
  ctest --rerun-failed --output-on-failure 2>&1 | tail -n 150; fi; exit $$rc

play: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && ! echo " $(ARGS) " | grep -q -- ' --headless '; then \
	  echo "No display found: running headless."; \
	  ./$(BUILD_DIR)/vermelo --headless $(ARGS); \
	else \
	  ./$(BUILD_DIR)/vermelo $(ARGS); \
	fi

test: build
	@cd $(BUILD_DIR) && $(CTEST_AND_REPORT)

asan-test: deps
	@cmake --preset asan -G Ninja >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@# LeakSanitizer's exit scan crashed now and then ("Tracer caught signal 11") in tests that
	@# draw: the sanitizer runtime of this clang misreads a dynamic TLS block that happens to sit
	@# at one offset in its page (Mesa's threads have such blocks), so its TLS hook stays off. Mesa's
	@# software renderer also starts a thread per core: a fixed few keeps the run alike everywhere.
	@cd build-asan && export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LP_NUM_THREADS=2 && $(CTEST_AND_REPORT)

# Speed is measured here, never in tests: the paint kernels against the plain algorithm, the
# ball queries, whole frames, saving and start-up. Medians of repeated runs by default.
BENCH_ARGS ?= --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vermelo_bench
	@./$(BUILD_DIR)/vermelo_bench $(BENCH_ARGS)

# Each fuzz target for FUZZ_SECONDS on its corpus (clang, libFuzzer, ASan + UBSan), built in
# the sanitizer tree so that CI compiles the layers once for both.
FUZZ_SECONDS ?= 30
fuzz: deps
	@fuzz/run.sh $(FUZZ_SECONDS)

# The browser build: build-web/ holds the page, the code, the content package and, under deps/,
# the libraries built from Debian's source packages (each rebuilt only when it changes).
WEB_DIR := build-web
WEB_PACKAGES := emscripten dpkg-dev gzip
WEB_ENV := NODE_PATH=/usr/share/nodejs
web-packages:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"

web: deps web-packages
	@$(WEB_ENV) JOBS=$(JOBS) web/deps.sh $(WEB_DIR)/deps
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_DIR)/cmake -G Ninja -DVERMELO_WEB_DEPS=$(abspath $(WEB_DIR))/deps/prefix \
	  -DVERMELO_WEB_OUT=$(abspath $(WEB_DIR)) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_DIR)/cmake -j $(JOBS)
	@web/size.sh $(WEB_DIR)

# The browser build on this machine's address 127.0.0.1 (WEB_PORT, 8080 by default).
WEB_PORT ?= 8080
web-serve: web
	@node web/serve.mjs $(WEB_DIR) $(WEB_PORT)

# The browser build played in the system's Chromium, headless, through the DevTools protocol
# (puppeteer-core, pinned by web/test/package-lock.json, installed with npm ci); first the paint
# tests on the page's own kernels, with node.
web-test: web
	@$(WEB_ENV) web/deps.sh $(WEB_DIR)/deps gtest
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_DIR)/cmake -DVERMELO_WEB_TESTS=ON >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_DIR)/cmake -j $(JOBS) --target vermelo_web_tests
	@cd $(WEB_DIR)/cmake && node vermelo_web_tests.js --gtest_brief=1
	@$(MAKE) --no-print-directory deps PACKAGES="chromium"
	@command -v npm >/dev/null || $(MAKE) --no-print-directory deps PACKAGES="npm"
	@cd web/test && if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then \
	  npm ci --no-audit --no-fund --loglevel=error; fi
	@node web/test/run.mjs $(WEB_DIR)

# The benchmarks of `make bench` (paint kernels, the largest level's frame) in headless Chromium,
# printed beside the same ones run natively.
web-bench: web configure
	@$(WEB_ENV) web/deps.sh $(WEB_DIR)/deps benchmark
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_DIR)/cmake -DVERMELO_WEB_BENCH=ON >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_DIR)/cmake -j $(JOBS) --target vermelo_bench bench_page
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vermelo_bench
	@$(MAKE) --no-print-directory deps PACKAGES="chromium"
	@cd web/test && if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then \
	  npm ci --no-audit --no-fund --loglevel=error; fi
	@node web/test/bench.mjs $(WEB_DIR) $(BUILD_DIR)/vermelo_bench

clean:
	rm -rf $(BUILD_DIR) build-asan $(WEB_DIR)
