# SPDX-License-Identifier: MIT
# The two commands of the README, and a few more for developers.
# Every target installs what it needs first (scripts/install-deps), then drives CMake.

BUILD   := build/release
ASAN    := build/asan
PROGRAM := $(BUILD)/ui/triangle

SECONDS ?= 600

.PHONY: all deps deps-test deps-package build build-tests build-asan run demo test test-unit test-asan test-fuzz test-e2e test-screen-reader fuzz bench \
	check-leaks storm package package-check format check-format lint test-debian12 test-debian13 clean

all: build

# Three sizes: what building and running need (make build, run, demo); that with
# everything the tests and checks use (every other target); and what building the Debian
# package needs (make package, and the package check with the test set).
deps:
	@scripts/install-deps run

deps-test:
	@scripts/install-deps test

deps-package:
	@scripts/install-deps package

# make build, run and demo configure the release build with the program alone, so that they
# need only the run set. The first target that needs the unit tests or the benchmarks turns
# them on, once the test set is installed, and they stay on in that build.
$(BUILD)/build.ninja: | deps
	@cmake --preset release -DTRIANGLE_TESTS=OFF -DTRIANGLE_BENCH=OFF >/dev/null

$(BUILD)/with-tests: | deps-test
	@cmake --preset release -DTRIANGLE_TESTS=ON -DTRIANGLE_BENCH=ON >/dev/null
	@touch $@

$(ASAN)/build.ninja: | deps-test
	@cmake --preset asan >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build --preset release

build-tests: deps-test $(BUILD)/with-tests
	@cmake --build --preset release

build-asan: deps-test $(ASAN)/build.ninja
	@cmake --build --preset asan

# Opens the window on the user's display; without one, shows what it does on a
# virtual display instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(PROGRAM); \
	else echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset): running 'make demo' instead."; \
	$(MAKE) --no-print-directory demo; fi

demo: build
	@TRIANGLE_PROGRAM=$(PROGRAM) scripts/demo

# The real program on a real X server, driven from outside.
test-e2e: deps-test build-tests
	@TRIANGLE_PROGRAM=$(PROGRAM) scripts/e2e

# The screen-reader desktop test alone, e.g. on the other release:
# scripts/debian-root 13 test-screen-reader E2E_ARGS="-k verdict -s"
test-screen-reader: deps-test build-tests
	@TRIANGLE_PROGRAM=$(PROGRAM) scripts/e2e tests/e2e/test_screen_reader.py tests/e2e/test_screen_reader_verdicts.py $(E2E_ARGS)

# The leak checks are ctest tests of their own, run once, by check-leaks.
test-unit: deps-test build-tests
	@ctest --preset release -LE leaks

test-asan: build-asan
	@ctest --preset asan -LE leaks

check-leaks: deps-test build-tests build-asan
	@scripts/check-leaks $(ASAN) $(BUILD)

# The event storm under the sanitizers with another seed: make storm SEED=1234
storm: build-asan
	@scripts/storm $(SEED)

# A short, fixed budget for each fuzzer; `make fuzz SECONDS=...` runs them longer.
test-fuzz: deps-test
	@scripts/fuzz 20

fuzz: deps-test
	@scripts/fuzz $(SECONDS)

# The code as clang-format has it (.clang-format); `make format` rewrites what is not.
format: deps-test
	@scripts/format

check-format: deps-test
	@scripts/format --check

# clang-tidy's checks (.clang-tidy) over the project's own sources, as the release build
# compiles them.
lint: deps-test build-tests
	@scripts/lint $(BUILD)

# Every part runs, whether or not the ones before it passed; the last lines name the
# parts that failed, and make test fails when any did.
TEST_PARTS := check-format lint test-unit test-asan check-leaks test-fuzz test-e2e package-check

test:
	@scripts/test-parts $(TEST_PARTS)

# The same `make test` in a fresh root of either release, made with mmdebstrap
# (scripts/debian-root).
test-debian12:
	@scripts/debian-root 12 test

test-debian13:
	@scripts/debian-root 13 test

# Times first (medians of interleaved repetitions), then the instruction counts
# of the same figures under callgrind, the stable ones; each against its floor.
bench: deps-test build-tests
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@for b in repaint_bench action_bench; do echo "== $$b --instructions"; \
	$(BUILD)/bench/$$b --instructions; done
	@scripts/bench-repaint $(BUILD)
	@scripts/bench-startup $(BUILD)
	@scripts/bench-response $(BUILD)

# Only what the package's Build-Depends name.
package: deps-package
	@scripts/package

# The check runs desktop tests on the packaged program, with the stand-in peers of the
# release build.
package-check: deps-package deps-test build-tests
	@scripts/package --check

clean:
	rm -rf build
