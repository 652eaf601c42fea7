# The two commands of the README, and a few more for developers.
# Every target installs what it needs first (scripts/install-deps), then drives CMake.

BUILD := build/release
ASAN  := build/asan
PROGRAM := $(BUILD)/ui/triangle

.PHONY: all deps build build-asan run test test-unit test-asan bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake --preset release >/dev/null

$(ASAN)/build.ninja: | deps
	@cmake --preset asan >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build --preset release

build-asan: deps $(ASAN)/build.ninja
	@cmake --build --preset asan

run: build
	@$(PROGRAM)

test-unit: build
	@ctest --preset release

test-asan: build-asan
	@ctest --preset asan

test: test-unit test-asan

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
