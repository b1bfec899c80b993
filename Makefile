# Every set-up step lives here, so that a fresh Debian 12 machine needs only `make run` or
# `make test`.
BUILD_DIR ?= build
JOBS ?= 2
CLANG_FORMAT ?= clang-format-19
CLANG_TIDY ?= run-clang-tidy-19
SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')

SANITIZE_DIR ?= build-sanitize
# The sync simulation's seeded runs under the sanitizers, which make each run several times slower.
SANITIZE_SYNC_RUNS ?= 200
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = dispatch cli_line base64 phc unwrap import arguments sync_payload sync_diary_file \
  media_address photo_decode diary_archive
BENCH_DIR ?= build-bench

.PHONY: all deps configure build test test-sanitize package package-test fuzz soak bench run lint format format-check clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DQUILLNEST_STRICT=ON -DQUILLNEST_TESTS=ON

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build format-check lint
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	$(MAKE) package-test
	$(MAKE) test-sanitize
	$(MAKE) fuzz FUZZ_SECONDS=30

# A Debian package of the build, checked by lintian.
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	lintian --fail-on error,warning $(BUILD_DIR)/quillnest_*_$$(dpkg --print-architecture).deb

# Installs the package on this machine, starts what it installed, and removes it again.
package-test: package
	bash tests/package/run.sh $(BUILD_DIR)/quillnest_*_$$(dpkg --print-architecture).deb \
	  $(BUILD_DIR)/e2e-screenshots

# Every C++ test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DQUILLNEST_STRICT=ON -DQUILLNEST_APP=OFF \
	  -DQUILLNEST_ASAN=ON -DQUILLNEST_UBSAN=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  QUILLNEST_SYNC_RUNS=$(SANITIZE_SYNC_RUNS) \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

run: build
	$(BUILD_DIR)/quillnest

# The program's sources (the tests lean on GoogleTest's macros, which these checks dislike).
lint: configure
	$(CLANG_TIDY) -quiet -j$(JOBS) -p $(BUILD_DIR) '^$(CURDIR)/src/' > $(BUILD_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'error:|warning:' $(BUILD_DIR)/clang-tidy.log; exit 1; }

# Each libFuzzer target for FUZZ_SECONDS, starting from the committed seeds; what it learns stays
# in the build tree. A crash stops the run and leaves the input as $(FUZZ_DIR)/crash-*.
fuzz: deps
	CC=clang-19 CXX=clang++-19 cmake -S . -B $(FUZZ_DIR) -DQUILLNEST_FUZZ=ON -DQUILLNEST_APP=OFF \
	  -DQUILLNEST_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target; \
	  $(FUZZ_DIR)/tests/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_DIR)/ -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$target tests/fuzz/corpus/$$target 2>&1 \
	    | grep -E '^(Done|stat::number_of_executed_units)|ERROR|SUMMARY' || exit 1; \
	  test -z "$$(ls $(FUZZ_DIR)/crash-* $(FUZZ_DIR)/leak-* $(FUZZ_DIR)/timeout-* 2>/dev/null)" || exit 1; \
	done

# A million mixed commands through quillnest-cli with its memory watched; `make test` runs a
# short form of the same test.
SOAK_COMMANDS ?= 1000000
soak: build
	QUILLNEST_SOAK_COMMANDS=$(SOAK_COMMANDS) $(BUILD_DIR)/tests/quillnest_cli_tests --gtest_filter='Soak.*'

# Each figure beside its floor, in a release build; not part of `test`, because a noisy machine
# would make it fail for no fault of the program.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILLNEST_STRICT=ON \
	  -DQUILLNEST_TESTS=OFF -DQUILLNEST_BENCH=ON
	cmake --build $(BENCH_DIR) -j$(JOBS)
	bash bench/run.sh $(BENCH_DIR)

format:
	$(CLANG_FORMAT) -i $(SOURCES)

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR)
