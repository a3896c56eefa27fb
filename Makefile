# Two commands do all the set-up: `make run` and `make test`.
.PHONY: run test release web serve package bench fuzz fuzz-smoke soak lint deps deps-web deps-package deps-test clean

run: deps release
	@if [ -z "$$DISPLAY" ]; then echo "sonar-maze needs an X display to open its window, and DISPLAY is unset." >&2; exit 1; fi
	./build/release/sonar-maze

release:
	cmake --preset release
	cmake --build --preset release --parallel

# The game as a static web page in build/web, and a server for it on 127.0.0.1.
web: deps-web
	cmake --preset web
	cmake --build --preset web --parallel

SERVE_PORT ?= 8000
serve: web
	node web/serve.mjs build/web $(SERVE_PORT)

# The Debian package, built as Debian builds it, in build/package.
package: deps-package
	scripts/build-package build/package

test: deps-test
	cmake --preset test
	cmake --build --preset test --parallel
	$(MAKE) --no-print-directory fuzz-smoke lint
	ctest --preset test --parallel 2

# The randomized event test at ten million events, with a fresh seed each run.
soak: deps-test
	cmake --preset test
	cmake --build --preset test --parallel --target unit_tests
	SONAR_EVENTS=10000000 SONAR_SEED=$${SONAR_SEED:-$$(date +%s)} ./build/test/tests/unit_tests --gtest_filter='RandomEvents.*'

FUZZ_SECONDS ?= 300
fuzz: deps-test
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel
	mkdir -p build/fuzz/corpus
	./build/fuzz/event_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build/fuzz/corpus tests/fuzz/corpus

fuzz-smoke:
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

lint: deps-test
	scripts/lint

bench: deps-test
	cmake --preset bench
	cmake --build --preset bench --parallel
	./build/bench/bench/frame_bench
	./build/bench/bench/frame_capture build/bench/worst_frame.calls
	cmake --preset web-bench
	cmake --build --preset web-bench --parallel
	node bench/web_bench.mjs build/bench/bench/gl_bench build/bench/worst_frame.calls build/web-bench/bench-site
	cmake --preset release
	cmake --build --preset release --parallel
	bench/callgrind-ping build/release/sonar-maze build/bench/callgrind

deps:
	scripts/install-deps

deps-web:
	scripts/install-deps --web

deps-package:
	scripts/install-deps --package

deps-test:
	scripts/install-deps --test

clean:
	rm -rf build
