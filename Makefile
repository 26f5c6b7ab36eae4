# make demo   set up, build, and show the plugin driving an emulated screen
# make test   set up, build, and run every test
# make asan   every test under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-hard-asan/)
# make tsan   the concurrency tests under ThreadSanitizer (gcc, build-hard-tsan/)
# make fuzz-smoke   each fuzz target for FUZZ_SECONDS from its seeds (clang, build-hard-fuzz/)
# make valgrind     the end-to-end tests under valgrind's memcheck
# make packages     the plugin alone in a clean folder, installed into a staging folder, the C
#                   example host built and run against it; the Debian packages, checked by
#                   lintian (build-packages/)
# make bench        the benchmarks; the report goes to $(BUILD)/benchmarks.md
# make format-check every C and C++ source laid out as .clang-format says (make format lays them out)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_SECONDS ?= 20

.PHONY: all setup build test demo bench clean asan tsan fuzz-smoke valgrind packages format format-check

all: build

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DLEDSCREEN_WERROR=ON $(CMAKE_FLAGS)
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

packages: setup
	@JOBS=$(JOBS) tools/ci/packages.sh

format-check: setup
	@tools/ci/format.sh

format: setup
	@tools/ci/format.sh --fix

clean:
	rm -rf $(BUILD)
