# The two commands of the README. Everything else is plumbing for them.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PYTEST     ?= /usr/bin/python3 -m pytest
# The end-to-end fixture site's loopback port; two suites on one machine
# (Debian 12's and the Debian 13 root's, which shares its network) need two.
E2E_PORT   ?=

.PHONY: deps build run test unit e2e unit-sanitized fuzz-build fuzz fuzz-short bench-build bench soak \
        soak-short clean format format-check

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DZELT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zelt zelt_docs

run: build
	./$(BUILD)/app/zelt

# The Debian package, made by dpkg-buildpackage from a copy of the tree:
# $(BUILD)/quillon_<version>_<arch>.deb (tools/make-package.sh).
.PHONY: package
package: deps
	JOBS=$(JOBS) ./tools/make-package.sh $(BUILD)

test: deps format-check
	cmake -S . -B $(TEST_BUILD) -DZELT_WERROR=ON -DZELT_TESTS=ON $(if $(E2E_PORT),-DZELT_E2E_PORT=$(E2E_PORT))
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(MAKE) unit e2e unit-sanitized fuzz-short

unit:
	ctest --test-dir $(TEST_BUILD) -L unit --output-on-failure -j $(JOBS)

# The end-to-end suite twice: on an X server, then on a Wayland compositor;
# tests about X11 itself are skipped on Wayland (and the other way round),
# each with its reason.
e2e:
	ZELT_E2E_DISPLAY=x11 ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q -rs tests/e2e
	ZELT_E2E_DISPLAY=wayland ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q -rs tests/e2e

# The unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run. Warnings are not
# errors here: the build above already holds the code to that, and GCC's
# flow warnings misfire inside the standard headers under the sanitizers.
ASAN_BUILD ?= build-asan
unit-sanitized:
	cmake -S . -B $(ASAN_BUILD) -DZELT_WERROR=OFF -DZELT_TESTS=ON -DZELT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests display_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -L unit --output-on-failure -j $(JOBS)

# libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer),
# each run from its seed corpus in fuzz/corpus/ for FUZZ_SECONDS; `test` runs
# them for FUZZ_SHORT seconds each as a regression net. Inputs that break a
# target are left in $(FUZZ_BUILD)/crashes/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_SHORT   ?= 30
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	/usr/bin/python3 fuzz/run.py $(FUZZ_BUILD) $(FUZZ_SECONDS) --report $(FUZZ_BUILD)/report.json \
	  --markdown $(FUZZ_BUILD)/report.md

fuzz-short: fuzz-build
	/usr/bin/python3 fuzz/run.py $(FUZZ_BUILD) $(FUZZ_SHORT) --report $(FUZZ_BUILD)/report-short.json

# Benchmarks (never part of test): a Release build, then Quillon, the bare
# engine and Chromium side by side; BENCH_ARGS passes options to bench/run.py.
BENCH_BUILD ?= build-bench
BENCH_ARGS  ?=
BENCH_PORT  ?=
bench-build: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZELT_BENCH=ON -DZELT_TESTS=OFF \
	  $(if $(BENCH_PORT),-DZELT_BENCH_PORT=$(BENCH_PORT))
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zelt-bench bench_floor x_typist wl_frames x_close x_clipboard wl_input drawing_path

bench: bench-build
	/usr/bin/python3 bench/run.py --build $(BENCH_BUILD) $(BENCH_ARGS)

# The C and C++ sources as .clang-format has them: `format` rewrites them,
# `format-check` (part of `test`) fails on any file it would change.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
format:
	clang-format -i $(FORMAT_FILES)

format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)

# Soak (never part of test), on the same Release build: Quillon's memory
# over hours. SOAK_MODE=idle (the default) leaves it on every kind of page
# beside the floor for 120 minutes; SOAK_MODE=use drives it through a
# compressed working day for 60 minutes, killing its web process every few
# minutes. SOAK_MINUTES changes the length, SOAK_ARGS passes options to
# bench/soak.py. `soak-short` runs both for a few minutes each. Two runs can
# share the machine from two builds: BENCH_BUILD=other and, for its
# configure step, BENCH_PORT=another port (Quillon's home is built in).
SOAK_MODE    ?= idle
SOAK_MINUTES ?=
SOAK_ARGS    ?=
soak: bench-build
	/usr/bin/python3 bench/soak.py --build $(BENCH_BUILD) --mode $(SOAK_MODE) \
	  $(if $(SOAK_MINUTES),--minutes $(SOAK_MINUTES)) $(SOAK_ARGS)

soak-short: bench-build
	/usr/bin/python3 bench/soak.py --build $(BENCH_BUILD) --mode idle --short $(SOAK_ARGS)
	/usr/bin/python3 bench/soak.py --build $(BENCH_BUILD) --mode use --short $(SOAK_ARGS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
