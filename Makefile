# The two commands of the README. Everything else is plumbing for them.
JOBS       ?= $(shell nproc)
PYTEST     ?= /usr/bin/python3 -m pytest
# The end-to-end fixture site's loopback port; two suites on one machine
# (Debian 12's and the Debian 13 root's, which shares its network) need two.
E2E_PORT   ?=

# Each build is a preset of CMakePresets.json (fuzz/CMakePresets.json for the
# fuzz targets, a CMake project of their own), in the folder the preset names.
TEST_CONFIG = $(CURDIR)/build-test/e2e.json

.PHONY: deps build run package test test-base test-build unit test-package package-tests e2e \
        unit-sanitized fuzz-build fuzz fuzz-short bench-build bench soak soak-short clean format format-check

deps:
	@./tools/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/app/zelt

# The Debian package, made by dpkg-buildpackage from a copy of the tree:
# build/quillon_<version>_<arch>.deb (tools/make-package.sh).
package: deps
	JOBS=$(JOBS) ./tools/make-package.sh build

# Every test. `test-base` is the lighter set, for a release that differs from
# the one `test` runs on only in its Debian packages: the format check, the
# build with warnings as errors, the unit and display tests, and the
# end-to-end suite on the displays given in E2E_DISPLAYS, or on X11 alone
# when none are given (`make test-base E2E_DISPLAYS=wayland` for the
# compositor). It leaves out what the source alone decides (the sanitizers,
# the fuzz targets) and lintian's verdict on the package (`package-tests`).
test: deps format-check test-build
	$(MAKE) unit package-tests e2e unit-sanitized fuzz-short

BASE_DISPLAYS = $(if $(filter file,$(origin E2E_DISPLAYS)),x11,$(E2E_DISPLAYS))
test-base: deps format-check test-build
	$(MAKE) unit test-package e2e E2E_DISPLAYS="$(BASE_DISPLAYS)"

test-build:
	cmake --preset test $(if $(E2E_PORT),-DZELT_E2E_PORT=$(E2E_PORT))
	cmake --build --preset test -j $(JOBS)

unit:
	ctest --preset unit -j $(JOBS)

# The Debian package the tests unpack and start (tests/debian_package.py),
# built where they look for it before the end-to-end suite starts: built by
# one of its workers instead, its compilers would share the processors with
# the other workers' tests. `package-tests` builds it the same way.
test-package:
	JOBS=$(JOBS) ./tools/make-package.sh build-test/package

# The tests that need no display, once: the Debian package as `make package`
# builds it, what it installs, lintian's verdict, the manual page and the
# README it is made from.
package-tests:
	ZELT_E2E_CONFIG=$(TEST_CONFIG) $(PYTEST) -q -rs tests/package

# The end-to-end suite on each display of E2E_DISPLAYS: an X server, then a
# Wayland compositor; tests about X11 itself are skipped on Wayland (and the
# other way round), each with its reason. Most of a test's time is waiting
# (the program's start-up, the page integration script's pass once a
# second), so E2E_JOBS tests run side by side (pytest-xdist), each worker
# with a display and a fixture site in namespaces of its own
# (tests/e2e/tools/own_namespaces); namespaces take root, so elsewhere they
# run one at a time. As root, E2E_JOBS is E2E_PER_CORE workers for each core
# this command may use (nproc: taskset's cores, not the machine's), fewer
# where the memory available would not hold E2E_WORKER_MIB for each. On two
# cores the X11 suite took 357 s one test at a time, the cores 19 % busy;
# 184 s with 2 workers (35 %), 99 s with 4 (60 %), 77 s with 6 (80 %), 67 s
# with 12 (97 %); twelve workers' programs held 3.2 GB at most. With 8
# workers and the package being built beside them one test, with 12 on
# Wayland three, waited out their deadlines for a page that came late. Two
# a core leave the cores 40 % of their time: a machine whose processors are
# slower needs more of it for the same waits (the earlier CI runs suggest
# half as much again), and a test that must see something happen within a
# second of the page integration script's loop must not be kept from the
# processor. The slowest tests are listed at the end.
E2E_DISPLAYS   ?= x11 wayland
E2E_PER_CORE   ?= 2
E2E_WORKER_MIB ?= 1024
E2E_MACHINE_JOBS := $(shell [ "$$(id -u)" -eq 0 ] && awk -v cores="$$(nproc)" \
  -v per=$(E2E_PER_CORE) -v mib=$(E2E_WORKER_MIB) '/^MemAvailable:/ { \
    jobs = int($$2 / 1024 / mib); if (jobs > cores * per) jobs = cores * per; \
    print (jobs < 1 ? 1 : jobs) }' /proc/meminfo || echo 1)
E2E_JOBS ?= $(E2E_MACHINE_JOBS)
e2e:
	$(foreach display,$(E2E_DISPLAYS),ZELT_E2E_DISPLAY=$(display) ZELT_E2E_CONFIG=$(TEST_CONFIG) \
	  $(PYTEST) -q -rs --durations=25 $(if $(filter-out 1,$(E2E_JOBS)),-n $(E2E_JOBS)) tests/e2e &&) true

# The unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run (the asan presets say
# why warnings are not errors there).
unit-sanitized:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset unit-sanitized -j $(JOBS)

# libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer),
# each run from its seed corpus in fuzz/corpus/ for FUZZ_SECONDS; `test` runs
# them for FUZZ_SHORT seconds each as a regression net. Inputs that break a
# target are left in build-fuzz/crashes/. The fuzz preset's build makes every
# target, so the folder is built by name.
FUZZ_SECONDS ?= 300
FUZZ_SHORT   ?= 30
fuzz-build: deps
	cmake -S fuzz --preset fuzz
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	/usr/bin/python3 fuzz/run.py build-fuzz $(FUZZ_SECONDS) --report build-fuzz/report.json \
	  --markdown build-fuzz/report.md

fuzz-short: fuzz-build
	/usr/bin/python3 fuzz/run.py build-fuzz $(FUZZ_SHORT) --report build-fuzz/report-short.json

# Benchmarks (never part of test): a Release build, then Quillon, the bare
# engine and Chromium side by side; BENCH_ARGS passes options to bench.run.
# BENCH_BUILD is the folder: another one (a second soak beside the first, on
# another BENCH_PORT) is configured from the same preset with -B.
BENCH_ARGS  ?=
BENCH_PORT  ?=
BENCH_BUILD ?= build-bench
bench-build: deps
	cmake --preset bench -B $(BENCH_BUILD) $(if $(BENCH_PORT),-DZELT_BENCH_PORT=$(BENCH_PORT))
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	/usr/bin/python3 -m bench.run --build $(BENCH_BUILD) $(BENCH_ARGS)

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
# bench.soak. `soak-short` runs both for a few minutes each. Two runs can
# share the machine from two builds: BENCH_BUILD=other and, for its
# configure step, BENCH_PORT=another port (Quillon's home is built in).
SOAK_MODE    ?= idle
SOAK_MINUTES ?=
SOAK_ARGS    ?=
soak: bench-build
	/usr/bin/python3 -m bench.soak --build $(BENCH_BUILD) --mode $(SOAK_MODE) \
	  $(if $(SOAK_MINUTES),--minutes $(SOAK_MINUTES)) $(SOAK_ARGS)

soak-short: bench-build
	/usr/bin/python3 -m bench.soak --build $(BENCH_BUILD) --mode idle --short $(SOAK_ARGS)
	/usr/bin/python3 -m bench.soak --build $(BENCH_BUILD) --mode use --short $(SOAK_ARGS)

clean:
	rm -rf build build-test build-bench build-asan build-fuzz
