# The two commands of the README. Everything else is plumbing for them.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PYTEST     ?= /usr/bin/python3 -m pytest

.PHONY: deps build run test unit e2e bench clean

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DZELT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zelt

run: build
	./$(BUILD)/app/zelt

# A Debian package of the build: $(BUILD)/quillon_<version>_<arch>.deb.
.PHONY: package
package: build
	cmake --build $(BUILD) -j $(JOBS) --target package

test: deps
	cmake -S . -B $(TEST_BUILD) -DZELT_WERROR=ON -DZELT_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(MAKE) unit e2e

unit:
	ctest --test-dir $(TEST_BUILD) -L unit --output-on-failure -j $(JOBS)

e2e:
	ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q tests/e2e

# Benchmarks (never part of test): a Release build, then Quillon, the bare
# engine and Chromium side by side; BENCH_ARGS passes options to bench/run.py.
BENCH_BUILD ?= build-bench
BENCH_ARGS  ?=
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZELT_BENCH=ON -DZELT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zelt-bench bench_floor
	/usr/bin/python3 bench/run.py --build $(BENCH_BUILD) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD)
