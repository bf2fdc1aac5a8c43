# Thin wrapper around CMake; see README.md. Each build folder is configured
# from its preset in CMakePresets.json, so that `cmake --preset NAME` gives the
# same build; `make help` lists the targets.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# Warnings as errors: OFF for users, ON in CI. Every build folder the Makefile
# configures takes it; the main one keeps its own unless WERROR is given.
WERROR ?= OFF

.PHONY: all build configure run test test-sanitize clean install deb help deps

all: build ## the program, its tools, tests and benchmarks in build/

# Every target with a line of its own after "##", in the file's order.
help: ## this list
	@awk -F ':.*## ' '/^[a-zA-Z0-9_-]+:.*## / { printf "  %-20s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)

# What a fresh Debian machine lacks: DEPS=run for the program alone.
DEPS ?= all
deps: ## install the Debian packages that are missing (DEPS=run: the program's alone)
	bash tools/deps $(DEPS)

$(BUILD_DIR)/CMakeCache.txt:
	cmake --preset default -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVX_WERROR=$(WERROR)

configure: $(BUILD_DIR)/CMakeCache.txt ## configure build/ from the default preset
ifneq ($(origin WERROR),file)
	@grep -qx 'VX_WERROR:BOOL=$(WERROR)' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DVX_WERROR=$(WERROR)
endif

build: configure ## the same as all
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, not the tests and tools beside it.
run: configure ## build the program alone and start it in this terminal
	cmake --build $(BUILD_DIR) -j $(JOBS) --target voltamperix
	./$(BUILD_DIR)/voltamperix

test: build ## build and run every test
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# What a machine with only a compiler, CMake, make and ncursesw builds: the
# configuration must leave the tests and benchmarks out, saying so, and the
# program and the replay tool must build.
MINIMAL_DIR ?= build-minimal

.PHONY: check-minimal
check-minimal: ## the program built as where GoogleTest and Google Benchmark are missing
	mkdir -p $(MINIMAL_DIR)
	cmake --preset minimal -B $(MINIMAL_DIR) -DVX_WERROR=$(WERROR) | tee $(MINIMAL_DIR)/configure.log
	grep -q '^-- Tests left out: GoogleTest not found' $(MINIMAL_DIR)/configure.log
	grep -q '^-- Benchmarks left out: Google Benchmark not found' $(MINIMAL_DIR)/configure.log
	cmake --build $(MINIMAL_DIR) -j $(JOBS) --target voltamperix voltamperix-replay
	printf 'a0.5<Enter>12<Enter>' | ./$(MINIMAL_DIR)/voltamperix-replay | grep -q 'The restistor value in Ohm is = 24 '

# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder, then a long soak of the
# program with random keys (SOAK_KEYS of them).
SANITIZE_DIR ?= build-sanitize
SOAK_KEYS ?= 1000000

test-sanitize: ## the suite under both sanitizers, then a long soak (build-sanitize/)
	cmake --preset sanitize -B $(SANITIZE_DIR) -DVX_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	./$(SANITIZE_DIR)/voltamperix-soak --keys $(SOAK_KEYS) --seed 1

install: build ## install into PREFIX (/usr/local)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The README's pictures, drawn by the replay tool from the real program.
.PHONY: pictures
pictures: build ## draw the README's pictures again
	printf '' | ./$(BUILD_DIR)/voltamperix-replay --svg > docs/menu.svg
	printf 'qv25<Enter>' | ./$(BUILD_DIR)/voltamperix-replay --svg > docs/decibels.svg

clean: ## remove build/
	rm -rf $(BUILD_DIR)

# The fuzz targets under fuzz/, built with clang and both sanitizers in their
# own folder and each run for FUZZ_SECONDS, with the dictionary fuzz/NAME.dict
# and the options in fuzz/NAME.flags where they exist. Skipped without clang.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_CXX ?= clang++
# More libFuzzer options, for example FUZZ_FLAGS='-jobs=4 -workers=4'.
FUZZ_FLAGS ?=

.PHONY: fuzz
fuzz: ## build the fuzz targets with clang and run each for FUZZ_SECONDS (build-fuzz/)
	@if ! command -v $(FUZZ_CXX) >/dev/null 2>&1; then echo "fuzz: no $(FUZZ_CXX), skipped"; exit 0; fi; \
	set -e; \
	cmake --preset fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DVX_WERROR=$(WERROR) >/dev/null; \
	cmake --build $(FUZZ_DIR) -j $(JOBS); \
	targets=$$(find $(FUZZ_DIR) -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort); \
	if [ -z "$$targets" ]; then echo "fuzz: the compiler has no fuzzer runtime, skipped"; exit 0; fi; \
	for target in $$targets; do \
	  name=$${target##*/fuzz_}; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$name; \
	  seeds=; [ -d fuzz/seeds/$$name ] && seeds=fuzz/seeds/$$name; \
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  flags=; [ -f fuzz/$$name.flags ] && flags=$$(cat fuzz/$$name.flags); \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ $$dict $$flags $(FUZZ_FLAGS) \
	    $(FUZZ_DIR)/corpus/$$name $$seeds; \
	done

# The browser version in build-web/ (see README.md), compiled by emscripten in
# build-web-obj/, with the screen's font and first frame made by a tool of
# the build for this machine. Debian's emscripten finds its JavaScript parser
# only through NODE_PATH.
WEB_DIR ?= build-web
WEB_OBJ_DIR ?= build-web-obj
WEB_NODE_PATH ?= /usr/share/nodejs
WEB_JOBS ?= 4

.PHONY: web test-web bench-web
# npm writes node_modules/.package-lock.json at every install.
node_modules/.package-lock.json: package.json package-lock.json
	npm ci --ignore-scripts --no-audit --no-fund

web: configure ## the browser page in build-web/ (emscripten, in build-web-obj/)
	cmake --build $(BUILD_DIR) --target voltamperix-web-assets -j $(JOBS)
	NODE_PATH=$(WEB_NODE_PATH) cmake --preset web -B $(WEB_OBJ_DIR) -DVX_WERROR=$(WERROR) \
	  -DVX_WEB_DIR=$(abspath $(WEB_DIR)) -DVX_WEB_ASSETS=$(abspath $(BUILD_DIR))/voltamperix-web-assets >/dev/null
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_OBJ_DIR) --target voltamperix-site -j $(WEB_JOBS)

# Every end-to-end case, and the browser's own, through the page on each
# engine of WEB_ENGINES (Chromium, Firefox ESR, WebKitGTK's MiniBrowser),
# compared with what the replay tool prints for the same keys; then a short
# soak of random keys (a long one: make soak-web). What an engine cannot do
# each test prints as "skipped on <engine>: <why>".
WEB_SOAK_KEYS ?= 1000
WEB_ENGINES ?= chromium firefox webkit
WEB_TEST = --replay $(BUILD_DIR)/voltamperix-replay --page $(WEB_DIR)/index.html --engine $$engine

# Every engine runs to its end; the rule fails after the last if any failed.
test-web: web build node_modules/.package-lock.json ## every case through the page in Chromium, Firefox and WebKitGTK, a short soak
	@failed=''; for engine in $(WEB_ENGINES); do \
	  echo "== the browser suite on $$engine"; \
	  node tests/web/run_cases.mjs $(WEB_TEST) || failed="$$failed $$engine/cases"; \
	  node tests/web/device_matrix.mjs $(WEB_TEST) || failed="$$failed $$engine/matrix"; \
	  node tests/web/copy_and_first_frame.mjs $(WEB_TEST) || failed="$$failed $$engine/copy"; \
	  node tests/web/input_cases.mjs $(WEB_TEST) || failed="$$failed $$engine/input"; \
	  node tests/web/soak.mjs --page $(WEB_DIR)/index.html --engine $$engine --keys $(WEB_SOAK_KEYS) --seed 1 || \
	    failed="$$failed $$engine/soak"; \
	done; \
	node tests/web/served_site.mjs --assets $(BUILD_DIR)/voltamperix-web-assets --page $(WEB_DIR)/index.html || \
	  failed="$$failed chromium/served-site"; \
	if [ -n "$$failed" ]; then echo "test-web failed:$$failed"; exit 1; fi

# The browser version's pictures in docs/, taken from the page.
.PHONY: pictures-web
pictures-web: web node_modules/.package-lock.json ## the browser version's pictures in docs/
	node tools/web_pictures.mjs --page $(WEB_DIR)/index.html --out docs

.PHONY: soak-web
soak-web: web node_modules/.package-lock.json ## a long soak of random keys through the page
	node tests/web/soak.mjs --page $(WEB_DIR)/index.html --keys $${SOAK_KEYS:-20000} --seed $${SOAK_SEED:-1}

bench-web: web node_modules/.package-lock.json ## the browser page's benchmark
	node bench/web_page.mjs --page $(WEB_DIR)/index.html
	node bench/web_hostile.mjs --page $(WEB_DIR)/index.html

# The Debian packages, source and binary, with the program's debug symbols
# in a -dbgsym package, built by dpkg-buildpackage through debian/ from an
# upstream tarball that git makes: $(DEB_DIR)/voltamperix_<version>_<arch>.deb.
# check-deb lints them and tries the package installed; check-reproducible
# builds them twice from clean clones and compares the bytes.
DEB_DIR ?= build-deb

.PHONY: check-deb check-reproducible
deb: ## the Debian source and binary packages in build-deb/
	bash packaging/build_deb.sh $(DEB_DIR) $(JOBS)

check-deb: deb ## lintian, no build path, the package installed, tried and removed (sudo)
	bash packaging/check_deb.sh $(DEB_DIR)

check-reproducible: ## two builds of the packages from clean clones, compared byte for byte
	bash packaging/check_reproducible.sh $(JOBS)

# The Windows build, cross-compiled with MinGW-w64 in its own folder:
# voltamperix.exe, voltamperix-replay.exe and the release zip, linked
# statically; GoogleTest is cross-built from the sources Debian ships.
# test-windows runs the suite, the replay cases and the console cases under
# wine, in a wine prefix made for the run.
WINDOWS_DIR ?= build-windows
GTEST_SOURCES ?= /usr/src/googletest
WINE ?= $(firstword $(shell command -v wine wine64 2>/dev/null) $(wildcard /usr/lib/wine/wine64))

.PHONY: windows test-windows
windows: ## the Windows programs and release zip, cross-built with MinGW-w64 (build-windows/)
	cmake --preset windows -B $(WINDOWS_DIR) -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

test-windows: windows ## the Windows suite, replay and console cases under wine
	@if [ -z "$(WINE)" ]; then \
	  echo "test-windows: wine is not installed: the Windows programs are built, their tests skipped"; \
	  exit 0; \
	fi; \
	prefix=$$(mktemp -d $${TMPDIR:-/tmp}/vx-wine.XXXXXX); \
	trap 'WINEPREFIX=$$prefix $(dir $(WINE))wineserver -k 2>/dev/null; rm -rf $$prefix' EXIT; \
	export WINEPREFIX=$$prefix WINEDEBUG=-all; \
	echo "test-windows: a wine prefix in $$prefix"; \
	$(WINE) wineboot -i >/dev/null 2>&1; \
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)

# The whole suite on 64-bit ARM: cross-built with g++-aarch64-linux-gnu in its
# own folder, without the terminal device, GoogleTest built from Debian's
# sources; the tests run under qemu-aarch64. Then the cross build's replay
# tool and soak must print exactly what this machine's build prints. The
# build has no debug information (a third quicker to compile), the same
# optimisation as the one here.
AARCH64_DIR ?= build-aarch64
AARCH64_FLAGS ?= -O2 -DNDEBUG

.PHONY: test-aarch64
test-aarch64: build ## the suite cross-built for 64-bit ARM, run under qemu, compared with this machine's
	cmake --preset aarch64 -B $(AARCH64_DIR) "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(AARCH64_FLAGS)" \
	  -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(AARCH64_DIR) -j $(JOBS)
	ctest --test-dir $(AARCH64_DIR) --output-on-failure -j $(JOBS)
	bash tools/cross/compare_runs.sh $(AARCH64_DIR) $(BUILD_DIR)

# The whole suite built by clang with its own C++ library, libc++ (the
# toolchain of macOS), in its own folder, and run. Debian's GoogleTest is
# built for the GNU library, so this build compiles its own from the sources.
LIBCXX_DIR ?= build-libcxx

.PHONY: test-libcxx
test-libcxx: ## the suite built by clang with libc++ (build-libcxx/)
	cmake --preset libcxx -B $(LIBCXX_DIR) -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(LIBCXX_DIR) -j $(JOBS)
	ctest --test-dir $(LIBCXX_DIR) --output-on-failure -j $(JOBS)

# The same toolchain with the program's sources seeing only POSIX.1-2008, as
# on macOS or a BSD: the terminal program and its tests.
POSIX_DIR ?= build-posix

.PHONY: test-posix
test-posix: ## the terminal program and its tests seeing only POSIX.1-2008 (build-posix/)
	cmake --preset posix -B $(POSIX_DIR) -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(POSIX_DIR) -j $(JOBS)
	ctest --test-dir $(POSIX_DIR) --output-on-failure -j $(JOBS) -R '^(terminal|Terminal|FinalFrame|QuotedOutside|WithoutPadding|InputDecoder|KeyboardProtocol|GlyphForms|TerminalColours|CommandLine)'

# The Release configuration (-O3), built and tested in its own folder: the
# optimiser warns where RelWithDebInfo's does not.
RELEASE_DIR ?= build-release

.PHONY: test-release
test-release: ## the suite built as Release, -O3 (build-release/)
	cmake --preset release -B $(RELEASE_DIR) -DVX_WERROR=$(WERROR)
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)

# The C++ benchmarks of bench/, built in build/ and each run in turn; with
# Google Benchmark installed (the configuration says so when it is not).
BENCHES = $(basename $(notdir $(wildcard bench/*.cpp)))

.PHONY: bench
bench: configure ## build the C++ benchmarks and run each
	@grep -q '^benchmark_DIR:PATH=/' $(BUILD_DIR)/CMakeCache.txt || \
	  { echo "bench: Google Benchmark not found (make deps, or apt-get install libbenchmark-dev)"; exit 1; }
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(BENCHES)
	@set -e; for bench in $(BENCHES); do echo "bench: $$bench"; ./$(BUILD_DIR)/$$bench; done

# clang-format over every C and C++ file git tracks, with the repository's
# .clang-format; format-check (or FORMAT_CHECK=1) changes nothing and fails
# where a file is not formatted.
CLANG_FORMAT ?= clang-format
FORMAT_FILES = git ls-files -z '*.cpp' '*.h' '*.c'

.PHONY: format format-check
format: ## format every C and C++ file in place (FORMAT_CHECK=1: check only)
ifeq ($(FORMAT_CHECK),1)
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror
else
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) -i
endif

format-check: ## fail where a C or C++ file is not formatted
	$(MAKE) --no-print-directory format FORMAT_CHECK=1

# Every build folder, those the variables above name and any other build*.
.PHONY: distclean
distclean: ## remove every build folder
	rm -rf $(BUILD_DIR) $(MINIMAL_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WEB_DIR) $(WEB_OBJ_DIR) $(DEB_DIR) \
	  $(WINDOWS_DIR) $(AARCH64_DIR) $(LIBCXX_DIR) $(POSIX_DIR) $(RELEASE_DIR) $(wildcard build build-*)
