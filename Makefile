# Thin wrapper around CMake. `make test` builds and runs the whole suite
# twice (a normal build and an address+undefined sanitizer build), the
# normal one a second time with TMPDIR on a tmpfs, then the threaded suites
# under ThreadSanitizer and every fuzz target for a short while.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CTEST_FLAGS := --output-on-failure --no-tests=error -j $(JOBS)

.PHONY: all deps build demo play bench test test-normal test-tmpfs test-sanitize tsan fuzz clean

all: build

# Installs what is missing (as root or through sudo), builds the headless
# renderer, generates the demo project and renders it to a WAV file.
demo:
	sh scripts/demo.sh

# Builds the program and opens it on a copy of the demo project, with the
# bundled keys (see the README). ARGS="KEY=VALUE ..." go to the program.
play:
	sh scripts/play.sh $(ARGS)

# Renders the generated dense benchmark project and prints the real-time
# factor and peak memory, then the sample engine's Render benchmark, then
# the timing of the real program's MIDI clock (about five minutes).
bench:
	sh scripts/bench.sh

# Installs the Debian packages that are missing (as root or through sudo).
deps:
	sh scripts/install-deps.sh

build:
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

test-normal: deps build
	cd build && ctest $(CTEST_FLAGS)

# The normal suite once more with TMPDIR on a tmpfs (/dev/shm, or one of
# its own without root; it says which): a tmpfs lists a folder in another
# order than ext4, and nothing may lean on either order.
test-tmpfs: deps build
	sh scripts/test-tmpfs.sh build $(CTEST_FLAGS)

test-sanitize: deps
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZINTOR_SANITIZE=ON -DZINTOR_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest $(CTEST_FLAGS)

# Seconds per fuzz target inside `make test` (nine targets: about a minute and a half).
TEST_FUZZ_SECONDS ?= 10

test: deps test-normal test-tmpfs test-sanitize tsan
	$(MAKE) fuzz SECONDS=$(TEST_FUZZ_SECONDS)

# Threaded tests under ThreadSanitizer (clang).
tsan:
	CXX=clang++ cmake -S . -B build-tsan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZINTOR_TSAN=ON -DZINTOR_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target tests_audio tests_platform tests_midi tests_session tests_input tests_ui
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest $(CTEST_FLAGS) -L 'audio|platform|midi|session|input|ui'

# Every fuzz target for SECONDS seconds each (clang, libFuzzer).
SECONDS ?= 10
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTOR_FUZZ=ON -DZINTOR_TESTS=OFF -DZINTOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	tests/fuzz/run.sh build-fuzz $(SECONDS)

clean:
	rm -rf build build-asan build-tsan build-fuzz
