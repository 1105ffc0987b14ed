# The two commands of the README. Everything else is plumbing for them.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
PYTEST     ?= /usr/bin/python3 -m pytest

.PHONY: deps build run test unit e2e clean

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DZELT_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zelt

run: build
	./$(BUILD)/app/zelt

test: deps
	cmake -S . -B $(TEST_BUILD) -DZELT_WERROR=ON -DZELT_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(MAKE) unit e2e

unit:
	ctest --test-dir $(TEST_BUILD) -L unit --output-on-failure -j $(JOBS)

e2e:
	ZELT_E2E_CONFIG=$(abspath $(TEST_BUILD))/e2e.json $(PYTEST) -q tests/e2e

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
