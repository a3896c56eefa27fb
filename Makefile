# Two commands do all the set-up: `make run` and `make test`; a bare `make`
# lists every target. Each target's `##` line is what `make help` prints.
.PHONY: help run test check web-check release web serve package bench fuzz fuzz-build fuzz-smoke soak browser-soak lint deps deps-check deps-web deps-package deps-test deps-lint clean
.DEFAULT_GOAL := help

help: ## this list
	@awk -F ':.*## ' '/^[a-z-]+:.*## / { printf "  make %-13s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)

# Each build waits for its packages: under make -j too, nothing configures
# before they are installed.
run: release ## build the game and play it (needs an X display)
	@if [ -z "$$DISPLAY" ]; then echo "sonar-maze needs an X display to open its window, and DISPLAY is unset." >&2; exit 1; fi
	./build/release/sonar-maze

release: deps ## the optimised game in build/release
	cmake --preset release
	cmake --build --preset release --parallel

# The game as a static web page in build/web, and a server for it on 127.0.0.1.
web: deps-web ## the game as a static web page in build/web
	cmake --preset web
	cmake --build --preset web --parallel

SERVE_PORT ?= 8000
serve: web ## serve build/web on 127.0.0.1 (SERVE_PORT=... for another port)
	node web/serve.mjs build/web $(SERVE_PORT)

# The Debian package, built as Debian builds it, in build/package.
PACKAGE_DEB = build/package/sonar-maze_$(shell dpkg-parsechangelog -l debian/changelog -S Version)_$(shell dpkg --print-architecture).deb
package: deps-package ## the Debian package in build/package
	scripts/build-package build/package

# The test build also builds the release and web builds of this tree, which
# the tests of the shipped binary and of the browser judge.
test: deps-test ## every test: sanitized build, fuzzing, lint, unit, end-to-end, browser, package
	scripts/test-check-versions
	cmake --preset test
	cmake --build --preset test --parallel
	$(MAKE) --no-print-directory fuzz-smoke lint
	rm -f build/test/tests/browser-retries.log
	ctest --preset test --parallel 2; status=$$?; scripts/slowest-tests; scripts/browser-retries; exit $$status

check: deps-check ## the fast loop: the unit tests with sanitizers, the fuzz corpus among them
	cmake --preset check
	cmake --build --preset check --parallel
	ctest --preset check --parallel 2

# The loop for a change to web/: the page built as make test builds it, its
# node-only cases, and the game's browser cases in Chromium against the
# desktop's scenes, in the test build (build/test).
WEB_CHECK_TESTS = ^(WebSoundDesign|WebSpeechWords|WebResultsCounted|WebLowVisionLook|WebLibraryValues|DesktopScenesForTheBrowser|BrowserGame\.chromium)$$
web-check: deps-test ## the page's loop: build it, its node-only cases, the game's browser cases in Chromium
	cmake --preset test
	cmake --build --preset test --parallel --target web_build desktop_scenes
	rm -f build/test/tests/browser-retries.log
	ctest --preset test --parallel 2 -R '$(WEB_CHECK_TESTS)'; status=$$?; scripts/browser-retries; exit $$status

# The randomized event test at ten million events, with a fresh seed each run.
soak: deps-check ## the random-event test at ten million events (SONAR_SEED=... replays one)
	cmake --preset check
	cmake --build --preset check --parallel --target unit_tests
	SONAR_EVENTS=10000000 SONAR_SEED=$${SONAR_SEED:-$$(date +%s)} ./build/check/tests/unit_tests --gtest_filter='RandomEvents.*'

# The browser cases RUNS times in a row, each beside the end-to-end tests as
# load; prints every run's failures and retries. SOAK_TESTS=REGEX picks the
# cases by ctest name, SOAK_BUSY_CORES=1 adds a busy loop on every core,
# SOAK_PARALLEL=N runs N suites at a time (scripts/browser-soak).
RUNS ?= 10
browser-soak: deps-test ## the browser cases RUNS=... times beside the end-to-end tests (SOAK_TESTS=regex, SOAK_BUSY_CORES=1)
	cmake --preset test
	cmake --build --preset test --parallel
	scripts/browser-soak $(RUNS)

fuzz-build: deps-test ## the libFuzzer target in build/fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel

# An open-ended search that grows its corpus in build/fuzz; a crash lands in
# build/fuzz/artifacts, and belongs in tests/fuzz/corpus once fixed.
FUZZ_SECONDS ?= 300
fuzz: fuzz-build ## an open-ended fuzzing run (FUZZ_SECONDS=...)
	mkdir -p build/fuzz/corpus build/fuzz/artifacts
	./build/fuzz/event_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus tests/fuzz/corpus

# What make test runs: the saved inputs replayed, then a short search from a
# fixed seed, so the verdict is the same on every run of one commit (without
# address randomisation, which would change the values the search compares).
fuzz-smoke: fuzz-build ## the fuzz corpus, then a short search from a fixed seed
	rm -rf build/fuzz/smoke-corpus && mkdir -p build/fuzz/smoke-corpus build/fuzz/artifacts
	setarch -R ./build/fuzz/event_fuzzer -runs=0 -artifact_prefix=build/fuzz/artifacts/ tests/fuzz/corpus
	setarch -R ./build/fuzz/event_fuzzer -seed=1 -runs=2000 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
	  build/fuzz/smoke-corpus tests/fuzz/corpus

lint: deps-lint ## the layout, ESLint, clang-tidy and cppcheck
	scripts/lint

# The instruction count of a ping is taken twice: for the release build, and
# for the game the .deb ships, which Debian builds with its own flags.
bench: deps-test ## instruction counts, frame timings, the browser's pace, key to sound per engine, and Lighthouse
	cmake --preset bench
	cmake --build --preset bench --parallel
	./build/bench/bench/frame_bench
	./build/bench/bench/frame_capture build/bench/worst_frame.calls
	cmake --preset web-bench
	cmake --build --preset web-bench --parallel
	node bench/web_bench.mjs build/bench/bench/gl_bench build/bench/worst_frame.calls build/web-bench/bench-site \
	  build/bench/sonar-maze-stepped build/web-bench/site
	node bench/sound-delay.mjs build/web-bench/site
	cd bench/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	CHROME_PATH=/usr/bin/chromium node bench/web/lighthouse.mjs build/web-bench/site
	cmake --preset release
	cmake --build --preset release --parallel
	bench/callgrind-ping build/release/sonar-maze build/bench/callgrind
	$(MAKE) --no-print-directory package
	bench/callgrind-ping $(PACKAGE_DEB) build/bench/callgrind-package

deps: ## install the packages make run needs
	scripts/install-deps

deps-check: ## install the packages make check needs
	scripts/install-deps --check

deps-web: ## install the packages make web needs
	scripts/install-deps --web

deps-package: ## install the packages make package needs
	scripts/install-deps --package

deps-test: ## install everything make test needs, the browsers among it
	scripts/install-deps --test

deps-lint: ## install the packages and the npm tools make lint needs
	scripts/install-deps --lint

clean: ## remove build/
	rm -rf build
