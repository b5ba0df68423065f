# The two commands of the README. Each one does all the set-up a fresh Debian machine needs.
SHELL := bash
.SHELLFLAGS := -o pipefail -c
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
RUN_ARGS ?= --headless --width 960 --height 540 --out out

.PHONY: run test build deps configure bench fuzz soak clean package assets golden

# `make run` builds only the player and what it links; `make test` builds everything else.
# make's own directory lines are left out (cmake runs make below us); the progress count stays.
BUILD_QUIET := -- --no-print-directory | sed -u '/^Consolidate compiler generated dependencies/d'

run: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target waspparty $(BUILD_QUIET)
	$(BUILD_DIR)/app/waspparty $(RUN_ARGS)

# A Debian package of the two programs and the assets (build/<preset>/waspparty_*.deb).
package: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target waspparty waspparty-service $(BUILD_QUIET)
	cd $(BUILD_DIR) && cpack -G DEB

CTEST_FLAGS ?=
# LeakSanitizer (the asan preset) leaves the system libraries' own leaks out; other builds ignore it.
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan.supp
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS) $(BUILD_QUIET)

configure: deps
	cmake --preset $(PRESET) >/dev/null

deps:
	bash scripts/install-deps

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Each fuzz target runs for FUZZ_SECONDS; corpora grow under build/fuzz/corpus, crashes land in
# build/fuzz/crashes (turn each into a regression test).
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := envelope localization joystick_prefs settings scene_loader email \
  auth_header event_batch signin_body http_request viewer_script player_config \
  imu_trace udp_imu_line
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS)) $(BUILD_QUIET)
	@mkdir -p build/fuzz/crashes
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  if build/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	       -artifact_prefix=build/fuzz/crashes/$$t- -print_final_stats=1 \
	       build/fuzz/corpus/$$t $$( [ -d fuzz/corpus/$$t ] && echo fuzz/corpus/$$t ) \
	       > build/fuzz/$$t.log 2>&1; then \
	    grep -E "^(Done|stat::(number_of_executed_units|new_units_added))" build/fuzz/$$t.log; \
	  else \
	    tail -40 build/fuzz/$$t.log; \
	    echo "fuzz_$$t found a failing input: build/fuzz/crashes/$$t-*"; exit 1; \
	  fi; \
	done

# RIDES rides headless; fails when open files or resident memory grow after the first ride.
RIDES ?= 30
soak: build
	RIDES=$(RIDES) PLAYER=$(BUILD_DIR)/app/waspparty bash tools/soak.sh

# Rewrites the models we ship (assets/models) and the import tests' fixture models from the
# generators under tools/assetgen; the output is committed, and the same run gives the same bytes.
assets:
	python3 tools/assetgen/make_assets.py
	python3 tools/assetgen/fixtures.py

# Rewrites the golden frames (tests/golden/*.png) from the ride as it now draws, after an
# intended change of what is on screen; look at them before committing.
golden: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target test_golden $(BUILD_QUIET)
	WASP_GOLDEN_UPDATE=1 WASP_ASSETS=$(CURDIR)/assets $(BUILD_DIR)/tests/golden/test_golden

clean:
	rm -rf build
