# The two commands of the README. Everything else is plumbing for them.
JOBS       ?= $(shell nproc)
PYTEST     ?= /usr/bin/python3 -m pytest
# The end-to-end fixture site's loopback port; two suites on one machine
# (Debian 12's and the Debian 13 root's, which shares its network) need two.
E2E_PORT   ?=

# Each build is a preset of CMakePresets.json (fuzz/CMakePresets.json for the
# fuzz targets, a CMake project of their own), in the folder its configure
# preset names; the *_BUILD variables name the same folders. A folder set on
# the command line or in the environment (BENCH_BUILD=build-bench2, a second
# soak beside the first) is configured from the same preset with -B. As
# `cmake --build --preset` and `ctest --preset` only know the preset's own
# folder, such a folder is then built and tested by name, with the targets,
# test label and environment the preset gives (tools/preset.py reads them).
BUILD       ?= build
TEST_BUILD  ?= build-test
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
BENCH_BUILD ?= build-bench
preset_field = $(shell ./tools/preset.py CMakePresets.json $(1) $(2) $(3))
own_folder   = $(filter file,$(origin $(1)))
# $(call preset_configure,<preset>,<folder variable>[,<options>])
preset_configure = cmake --preset $(1) $(if $(call own_folder,$(2)),,-B $($(2))) $(3)
# $(call preset_build,<preset>,<folder variable>)
preset_build = $(if $(call own_folder,$(2)),cmake --build --preset $(1) -j $(JOBS),\
  cmake --build $($(2)) -j $(JOBS) $(addprefix --target ,$(call preset_field,buildPresets,$(1),targets)))
# $(call preset_test,<test preset>,<folder variable>)
preset_test = $(if $(call own_folder,$(2)),ctest --preset $(1) -j $(JOBS),\
  env $(call preset_field,testPresets,$(1),environment) ctest --test-dir $($(2)) --output-on-failure \
  -L $(call preset_field,testPresets,$(1),filter.include.label) -j $(JOBS))

.PHONY: deps build run package test unit package-tests e2e unit-sanitized fuzz-build fuzz fuzz-short \
        bench-build bench soak soak-short clean format format-check

deps:
	@./tools/install-deps.sh

build: deps
	$(call preset_configure,default,BUILD)
	$(call preset_build,default,BUILD)

run: build
	./$(BUILD)/app/zelt

# The Debian package, made by dpkg-buildpackage from a copy of the tree:
# $(BUILD)/quillon_<version>_<arch>.deb (tools/make-package.sh).
package: deps
	JOBS=$(JOBS) ./tools/make-package.sh $(BUILD)

test: deps format-check
	$(call preset_configure,test,TEST_BUILD,$(if $(E2E_PORT),-DZELT_E2E_PORT=$(E2E_PORT)))
	$(call preset_build,test,TEST_BUILD)
	$(MAKE) unit package-tests e2e unit-sanitized fuzz-short

unit:
	$(call preset_test,unit,TEST_BUILD)

# The tests that need no display, once: the Debian package as `make package`
# builds it, what it installs, lintian's verdict, the manual page and the
# README it is made from.
package-tests:
	ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q -rs tests/package

# The end-to-end suite twice: on an X server, then on a Wayland compositor;
# tests about X11 itself are skipped on Wayland (and the other way round),
# each with its reason.
e2e:
	ZELT_E2E_DISPLAY=x11 ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q -rs tests/e2e
	ZELT_E2E_DISPLAY=wayland ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q -rs tests/e2e

# The unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run (the asan presets say
# why warnings are not errors there).
unit-sanitized:
	$(call preset_configure,asan,ASAN_BUILD)
	$(call preset_build,asan,ASAN_BUILD)
	$(call preset_test,unit-sanitized,ASAN_BUILD)

# libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer),
# each run from its seed corpus in fuzz/corpus/ for FUZZ_SECONDS; `test` runs
# them for FUZZ_SHORT seconds each as a regression net. Inputs that break a
# target are left in $(FUZZ_BUILD)/crashes/. The fuzz preset's build makes
# every target, so the folder is built by name, whichever it is.
FUZZ_SECONDS ?= 300
FUZZ_SHORT   ?= 30
fuzz-build: deps
	cmake -S fuzz --preset fuzz $(if $(call own_folder,FUZZ_BUILD),,-B $(FUZZ_BUILD))
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	/usr/bin/python3 fuzz/run.py $(FUZZ_BUILD) $(FUZZ_SECONDS) --report $(FUZZ_BUILD)/report.json \
	  --markdown $(FUZZ_BUILD)/report.md

fuzz-short: fuzz-build
	/usr/bin/python3 fuzz/run.py $(FUZZ_BUILD) $(FUZZ_SHORT) --report $(FUZZ_BUILD)/report-short.json

# Benchmarks (never part of test): a Release build, then Quillon, the bare
# engine and Chromium side by side; BENCH_ARGS passes options to bench/run.py.
BENCH_ARGS  ?=
BENCH_PORT  ?=
bench-build: deps
	$(call preset_configure,bench,BENCH_BUILD,$(if $(BENCH_PORT),-DZELT_BENCH_PORT=$(BENCH_PORT)))
	$(call preset_build,bench,BENCH_BUILD)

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
