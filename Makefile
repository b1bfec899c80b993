# Every set-up step lives here, so that a fresh Debian 12 machine needs only `make run` or
# `make test`.
BUILD_DIR ?= build
JOBS ?= 2
CLANG_FORMAT ?= clang-format-19
CLANG_TIDY ?= run-clang-tidy-22
SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')

# Every build compiles its sources in batches, one unit a batch, so that the headers they share
# are parsed and their templates compiled once a batch; ccache keeps what was compiled for the
# next clone on the same machine.
BUILD_OPTIONS = -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# Paths are taken relative to the clone, so that another clone finds the same entries.
export CCACHE_BASEDIR := $(CURDIR)
# clang-tidy reads the sources in the build's batches, from this configured (never built) tree.
LINT_DIR ?= build-lint
# One clang build serves the sanitizers and the fuzzers: the tests and the libFuzzer targets,
# all under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
# A sanitizer's report names files and lines, which is all the debugging information it reads.
SANITIZE_FLAGS = -O2 -gline-tables-only -DNDEBUG
# The sync simulation's seeded runs under the sanitizers, which make each run several times slower.
SANITIZE_SYNC_RUNS ?= 1000
FUZZ_DIR = $(SANITIZE_DIR)
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = dispatch cli_line base64 phc unwrap import arguments sync_payload sync_diary_file \
  media_address photo_decode diary_archive csv daylio markdown dayone jrnl rednotebook \
  txt2tags
BENCH_DIR ?= build-bench
# How long each step of `make test` took.
STEP_LOG ?= $(BUILD_DIR)/test-steps.log
STEP = bash scripts/timed_step.sh $(STEP_LOG)

.PHONY: all deps configure build test unit-tests test-sanitize sanitize-build package \
  package-test fuzz soak bench run lint format format-check clean

all: build

deps:
	bash scripts/install-deps.sh

# Line tables only: enough for a backtrace, and a third less to compile. The package is stripped
# either way; configure a Debug build to step through the program with its variables.
STRICT_FLAGS = -O2 -g1 -DNDEBUG

configure: deps
	cmake -S . -B $(BUILD_DIR) $(BUILD_OPTIONS) -DQUILLNEST_STRICT=ON -DQUILLNEST_TESTS=ON \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(STRICT_FLAGS)"

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Each step timed; the times are printed at the end.
test:
	@mkdir -p $(BUILD_DIR) && rm -f $(STEP_LOG)
	@$(STEP) deps $(MAKE) --no-print-directory deps
	@$(STEP) format-check $(MAKE) --no-print-directory format-check
	@$(STEP) build $(MAKE) --no-print-directory build
	@$(STEP) lint $(MAKE) --no-print-directory lint
	@$(STEP) tests $(MAKE) --no-print-directory unit-tests
	@$(STEP) package-test $(MAKE) --no-print-directory package-test
	@$(STEP) sanitize-build $(MAKE) --no-print-directory sanitize-build
	@$(STEP) sanitize-tests $(MAKE) --no-print-directory test-sanitize
	@$(STEP) fuzz $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20
	@cat $(STEP_LOG)

unit-tests: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# A Debian package of the build, checked by lintian.
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	lintian --fail-on error,warning $(BUILD_DIR)/quillnest_*_$$(dpkg --print-architecture).deb

# Installs the package on this machine, starts what it installed, and removes it again.
package-test: package
	bash tests/package/run.sh $(BUILD_DIR)/quillnest_*_$$(dpkg --print-architecture).deb \
	  $(BUILD_DIR)/e2e-screenshots

sanitize-build: deps
	CC=clang-19 CXX=clang++-19 cmake -S . -B $(SANITIZE_DIR) $(BUILD_OPTIONS) -DQUILLNEST_STRICT=ON \
	  -DQUILLNEST_APP=OFF -DQUILLNEST_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) -j$(JOBS)

# Every C++ test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: sanitize-build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  QUILLNEST_SYNC_RUNS=$(SANITIZE_SYNC_RUNS) \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

run: build
	$(BUILD_DIR)/quillnest

# The program's sources, read in the batches the build compiles them in, so that the headers
# they share are parsed once a batch (the tests lean on GoogleTest's macros, which these checks
# dislike). A batch names its sources by #include, so a source included anywhere else is found
# by a search of its own instead of by bugprone-suspicious-include. Every include must point down
# the floors of docs/architecture.md.
lint: deps
	cmake -S . -B $(LINT_DIR) -DCMAKE_UNITY_BUILD=ON -DQUILLNEST_STRICT=ON -DQUILLNEST_TESTS=ON \
	  > /dev/null
	@! git grep -nE '^\s*#\s*include\s*["<][^">]*\.(c|cc|cpp|cxx)[">]' -- src \
	  || { echo 'lint: a source file is included (bugprone-suspicious-include)'; exit 1; }
	@bash scripts/check_rooms.sh || { echo 'lint: an include points up the floors (docs/architecture.md)'; exit 1; }
	$(CLANG_TIDY) -quiet -j$(JOBS) -p $(LINT_DIR) -config-file=$(CURDIR)/.clang-tidy \
	  -checks=-bugprone-suspicious-include \
	  $$(grep -l '$(CURDIR)/src/' $(LINT_DIR)/CMakeFiles/*/Unity/*.cxx) \
	  > $(LINT_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'error:|warning:' $(LINT_DIR)/clang-tidy.log; exit 1; }

# Each libFuzzer target for FUZZ_SECONDS, as many at once as there are jobs, starting from the
# committed seeds; what it learns stays in the build tree. A crash stops the run and leaves the
# input as $(FUZZ_DIR)/crash-*.
fuzz: sanitize-build
	bash tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

# A million mixed commands through quillnest-cli with its memory watched; `make test` runs a
# short form of the same test.
SOAK_COMMANDS ?= 1000000
soak: build
	QUILLNEST_SOAK_COMMANDS=$(SOAK_COMMANDS) $(BUILD_DIR)/tests/quillnest_cli_tests --gtest_filter='Soak.*'

# Each figure beside its floor, in a release build; not part of `test`, because a noisy machine
# would make it fail for no fault of the program.
bench: deps
	cmake -S . -B $(BENCH_DIR) $(BUILD_OPTIONS) -DCMAKE_BUILD_TYPE=Release -DQUILLNEST_STRICT=ON \
	  -DQUILLNEST_TESTS=OFF -DQUILLNEST_BENCH=ON
	cmake --build $(BENCH_DIR) -j$(JOBS)
	bash bench/run.sh $(BENCH_DIR)

format:
	$(CLANG_FORMAT) -i $(SOURCES)

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD_DIR) $(LINT_DIR) $(SANITIZE_DIR) $(BENCH_DIR)
