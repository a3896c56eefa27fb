# Two commands do all the set-up: `make run` and `make test`.
.PHONY: run test build release bench deps deps-test clean

run: deps release
	@if [ -z "$$DISPLAY" ]; then echo "sonar-maze needs an X display to open its window, and DISPLAY is unset." >&2; exit 1; fi
	./build/release/sonar-maze

release:
	cmake --preset release
	cmake --build --preset release --parallel

test: deps-test
	cmake --preset test
	cmake --build --preset test --parallel
	ctest --preset test --parallel 2

bench: deps-test
	cmake --preset bench
	cmake --build --preset bench --parallel
	./build/bench/bench/frame_bench
	./build/bench/bench/frame_capture build/bench/worst_frame.calls
	xvfb-run -a -s "-screen 0 1024x768x24" ./build/bench/bench/gl_bench build/bench/worst_frame.calls

deps:
	scripts/install-deps

deps-test:
	scripts/install-deps --test

clean:
	rm -rf build
