# make demo   set up, build, and show the plugin driving an emulated screen
# make test   set up, build, and run every test
# make asan   every test under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-hard-asan/)
# make tsan   the concurrency tests under ThreadSanitizer (clang, build-hard-tsan/)
# make fuzz-smoke   each fuzz target for FUZZ_SECONDS from its seeds (clang, build-hard-fuzz/)
# make valgrind     the end-to-end tests under valgrind's memcheck
# make bench        the benchmarks; the report goes to $(BUILD)/benchmarks.md
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_SECONDS ?= 20

.PHONY: all setup build test demo bench clean asan tsan fuzz-smoke valgrind

all: build

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo: build
	@tools/demo.sh $(BUILD)

bench: build
	@tools/bench.sh $(BUILD)

asan: setup
	@JOBS=$(JOBS) tools/ci/sanitizers.sh asan

tsan: setup
	@JOBS=$(JOBS) tools/ci/sanitizers.sh tsan

fuzz-smoke: setup
	@JOBS=$(JOBS) tools/ci/fuzz-smoke.sh $(FUZZ_SECONDS)

valgrind: build
	@tools/ci/valgrind.sh $(BUILD)

clean:
	rm -rf $(BUILD)
