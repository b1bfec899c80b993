# Every set-up step lives here, so that a fresh Debian 12 machine needs only `make run` or
# `make test`.
BUILD_DIR ?= build
JOBS ?= 2
CLANG_FORMAT ?= clang-format-19
CLANG_TIDY ?= run-clang-tidy-19
SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')

SANITIZE_DIR ?= build-sanitize

.PHONY: all deps configure build test test-sanitize run lint format format-check clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DQUILLNEST_STRICT=ON -DQUILLNEST_TESTS=ON

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build format-check lint
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	$(MAKE) test-sanitize

# Every C++ test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DQUILLNEST_STRICT=ON -DQUILLNEST_APP=OFF \
	  -DQUILLNEST_ASAN=ON -DQUILLNEST_UBSAN=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

run: build
	$(BUILD_DIR)/quillnest

# The program's sources (the tests lean on GoogleTest's macros, which these checks dislike).
lint: configure
	$(CLANG_TIDY) -quiet -j$(JOBS) -p $(BUILD_DIR) '^$(CURDIR)/src/' > $(BUILD_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'error:|warning:' $(BUILD_DIR)/clang-tidy.log; exit 1; }

format:
	$(CLANG_FORMAT) -i $(SOURCES)

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
