# make demo   set up what the demo needs, build the plugin and the tools (no tests, no
#             benchmarks), and show the plugin driving emulated screens
# make test   set up everything, build everything, and run every test
# make asan   every test under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-hard-asan/)
# make tsan   the concurrency tests under ThreadSanitizer (gcc, build-hard-tsan/)
# make fuzz-smoke   each fuzz target for FUZZ_SECONDS from its seeds (clang, build-hard-fuzz/)
# make valgrind     the end-to-end tests under valgrind's memcheck
# make packages     the plugin alone in a clean folder, installed into a staging folder; the
#                   Debian source and binary packages and their -dbgsym packages built by
#                   dpkg-buildpackage (debian/, Debian's hardening flags), checked by lintian,
#                   their contents checked, the example hosts built and run against them, and
#                   reprotest's two builds compared byte for byte (build-deb/)
# make bench        the benchmarks; the report goes to $(BUILD)/benchmarks.md
# make format-check every C and C++ source laid out as .clang-format says (make format lays them out)
# make mutants      the slips of tools/ci/mutants.list (or MUTANTS=) tried on a copy of the tree; fails on one no test catches
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_SECONDS ?= 20
MUTANTS ?= tools/ci/mutants.list

# The demo's build has the tools alone, without their manual pages unless
# scdoc happens to be there; the full build turns the tests, the benchmarks
# and the manual pages (back) on in the same folder.
DEMO_OPTIONS = -DLEDSCREEN_BUILD_TOOLS=ON -DLEDSCREEN_BUILD_TESTS=OFF -DLEDSCREEN_BUILD_BENCH=OFF -DLEDSCREEN_BUILD_MAN=AUTO
FULL_OPTIONS = -DLEDSCREEN_BUILD_TOOLS=ON -DLEDSCREEN_BUILD_TESTS=ON -DLEDSCREEN_BUILD_BENCH=ON -DLEDSCREEN_BUILD_MAN=ON

.PHONY: all setup setup-demo build build-demo test demo bench clean asan tsan fuzz-smoke valgrind packages format format-check mutants

all: build

setup:
	@tools/setup.sh

setup-demo:
	@tools/setup.sh --demo

build: setup
	cmake -S . -B $(BUILD) -DLEDSCREEN_WERROR=ON $(FULL_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

build-demo: setup-demo
	cmake -S . -B $(BUILD) -DLEDSCREEN_WERROR=ON $(DEMO_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target ledctl ledscreen-sim

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo: build-demo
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

# The copy and its build stay in build-mutants/, so that the next run
# rebuilds only what changed.
mutants: setup
	@tools/ci/mutants.py --jobs $(JOBS) --work build-mutants $(MUTANTS)

format-check: setup
	@tools/ci/format.sh

format: setup
	@tools/ci/format.sh --fix

clean:
	rm -rf $(BUILD)
