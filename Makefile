# The two commands of the README. Each one does all the set-up a fresh Debian machine needs.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
RUN_ARGS ?= --headless --width 960 --height 540 --out out

.PHONY: run test build deps configure bench clean

run: build
	$(BUILD_DIR)/app/waspparty $(RUN_ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

configure: deps
	cmake --preset $(PRESET) >/dev/null

deps:
	bash scripts/install-deps

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
