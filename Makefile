# Thin wrapper around CMake; see README.md.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# Warnings as errors: OFF for users, ON in CI. Every build folder the Makefile
# configures takes it; the main one keeps its own unless WERROR is given.
WERROR ?= OFF

.PHONY: all build configure run test test-sanitize clean install deb

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVX_WERROR=$(WERROR)

configure: $(BUILD_DIR)/CMakeCache.txt
ifneq ($(origin WERROR),file)
	@grep -qx 'VX_WERROR:BOOL=$(WERROR)' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DVX_WERROR=$(WERROR)
endif

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, not the tests and tools beside it.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target voltamperix
	./$(BUILD_DIR)/voltamperix

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder, then a long soak of the
# program with random keys (SOAK_KEYS of them).
SANITIZE_DIR ?= build-sanitize
SOAK_KEYS ?= 1000000

test-sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF -DVX_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	./$(SANITIZE_DIR)/voltamperix-soak --keys $(SOAK_KEYS) --seed 1

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The README's pictures, drawn by the replay tool from the real program.
.PHONY: pictures
pictures: build
	printf '' | ./$(BUILD_DIR)/voltamperix-replay --svg > docs/menu.svg
	printf 'qv25<Enter>' | ./$(BUILD_DIR)/voltamperix-replay --svg > docs/decibels.svg

clean:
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
fuzz:
	@if ! command -v $(FUZZ_CXX) >/dev/null 2>&1; then echo "fuzz: no $(FUZZ_CXX), skipped"; exit 0; fi; \
	set -e; \
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVX_SANITIZE=ON -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF -DVX_WERROR=$(WERROR) >/dev/null; \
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

web: configure
	cmake --build $(BUILD_DIR) --target voltamperix-web-assets -j $(JOBS)
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_OBJ_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DVX_TERMINAL=OFF -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF -DVX_WERROR=$(WERROR) \
	  -DVX_WEB_DIR=$(abspath $(WEB_DIR)) -DVX_WEB_ASSETS=$(abspath $(BUILD_DIR))/voltamperix-web-assets >/dev/null
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_OBJ_DIR) --target voltamperix-web -j $(WEB_JOBS)

# Every end-to-end case, and the browser's own, through the page on each
# engine of WEB_ENGINES (Chromium, Firefox ESR, WebKitGTK's MiniBrowser),
# compared with what the replay tool prints for the same keys; then a short
# soak of random keys (a long one: make soak-web). What an engine cannot do
# each test prints as "skipped on <engine>: <why>".
WEB_SOAK_KEYS ?= 1000
WEB_ENGINES ?= chromium firefox webkit
WEB_TEST = --replay $(BUILD_DIR)/voltamperix-replay --page $(WEB_DIR)/index.html --engine $$engine

# Every engine runs to its end; the rule fails after the last if any failed.
test-web: web build node_modules/.package-lock.json
	@failed=''; for engine in $(WEB_ENGINES); do \
	  echo "== the browser suite on $$engine"; \
	  node tests/web/run_cases.mjs $(WEB_TEST) || failed="$$failed $$engine/cases"; \
	  node tests/web/device_matrix.mjs $(WEB_TEST) || failed="$$failed $$engine/matrix"; \
	  node tests/web/copy_and_first_frame.mjs $(WEB_TEST) || failed="$$failed $$engine/copy"; \
	  node tests/web/input_cases.mjs $(WEB_TEST) || failed="$$failed $$engine/input"; \
	  node tests/web/soak.mjs --page $(WEB_DIR)/index.html --engine $$engine --keys $(WEB_SOAK_KEYS) --seed 1 || \
	    failed="$$failed $$engine/soak"; \
	done; \
	if [ -n "$$failed" ]; then echo "test-web failed:$$failed"; exit 1; fi

# The browser version's pictures in docs/, taken from the page.
.PHONY: pictures-web
pictures-web: web node_modules/.package-lock.json
	node tools/web_pictures.mjs --page $(WEB_DIR)/index.html --out docs

.PHONY: soak-web
soak-web: web node_modules/.package-lock.json
	node tests/web/soak.mjs --page $(WEB_DIR)/index.html --keys $${SOAK_KEYS:-20000} --seed $${SOAK_SEED:-1}

bench-web: web node_modules/.package-lock.json
	node bench/web_page.mjs --page $(WEB_DIR)/index.html

# The Debian package, built in its own folder with the flags Debian's own
# packages get from dpkg-buildflags (every hardening feature; the source
# folder mapped to "." so that no build path stays in the programs) and the
# C++ runtime shared, as theirs is: $(DEB_DIR)/voltamperix_<version>_<arch>.deb.
DEB_DIR ?= build-deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deb:
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=None \
	  "-DCMAKE_CXX_FLAGS=$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$($(DEB_FLAGS) LDFLAGS)" \
	  -DVX_STATIC_CXX_RUNTIME=OFF -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF -DVX_WERROR=$(WERROR)
	cmake --build $(DEB_DIR) -j $(JOBS) --target voltamperix voltamperix-replay package_docs
	cd $(DEB_DIR) && cpack -G DEB

# The Windows build, cross-compiled with MinGW-w64 in its own folder:
# voltamperix.exe, voltamperix-replay.exe and the release zip, linked
# statically; GoogleTest is cross-built once from the sources Debian ships.
# test-windows runs the suite, the replay cases and the console cases under
# wine, in a wine prefix made for the run.
WINDOWS_DIR ?= build-windows
WINDOWS_TOOLCHAIN := $(CURDIR)/cmake/x86_64-w64-mingw32.cmake
GTEST_SOURCES ?= /usr/src/googletest
WINDOWS_GTEST := $(CURDIR)/$(WINDOWS_DIR)/googletest-install
WINE ?= $(firstword $(shell command -v wine wine64 2>/dev/null) $(wildcard /usr/lib/wine/wine64))

.PHONY: windows test-windows
windows:
	@if [ ! -f $(WINDOWS_GTEST)/lib/libgtest.a ]; then \
	  echo "windows: cross-building GoogleTest from $(GTEST_SOURCES)"; \
	  cmake -S $(GTEST_SOURCES) -B $(WINDOWS_DIR)/googletest -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
	    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX=$(WINDOWS_GTEST) >/dev/null && \
	  cmake --build $(WINDOWS_DIR)/googletest -j $(JOBS) >/dev/null && \
	  cmake --install $(WINDOWS_DIR)/googletest >/dev/null; \
	fi
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DVX_TERMINAL=OFF -DVX_BUILD_BENCH=OFF -DCMAKE_PREFIX_PATH=$(WINDOWS_GTEST) -DVX_WERROR=$(WERROR)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

test-windows: windows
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
GTEST_SOURCES ?= /usr/src/googletest

.PHONY: test-aarch64
test-aarch64: build
	cmake -S . -B $(AARCH64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(AARCH64_FLAGS)" \
	  -DVX_TERMINAL=OFF -DVX_BUILD_BENCH=OFF -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(AARCH64_DIR) -j $(JOBS)
	ctest --test-dir $(AARCH64_DIR) --output-on-failure -j $(JOBS)
	bash tools/cross/compare_runs.sh $(AARCH64_DIR) $(BUILD_DIR)

# The whole suite built by clang with its own C++ library, libc++ (the
# toolchain of macOS), in its own folder, and run. Debian's GoogleTest is
# built for the GNU library, so this build compiles its own from the sources.
LIBCXX_DIR ?= build-libcxx

.PHONY: test-libcxx
test-libcxx:
	cmake -S . -B $(LIBCXX_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/clang-libcxx.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVX_BUILD_BENCH=OFF -DVX_GTEST_SOURCES=$(GTEST_SOURCES) -DVX_WERROR=$(WERROR)
	cmake --build $(LIBCXX_DIR) -j $(JOBS)
	ctest --test-dir $(LIBCXX_DIR) --output-on-failure -j $(JOBS)
