# The two commands: `make play` plays the game, `make test` runs the tests.
JOBS ?= $(shell nproc)

.PHONY: play test bench deps build-release build-ci clean

deps:
	@scripts/install-deps

test: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)

play: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target play
	./build/release/play

# Builds the release benchmarks and prints the table of goals (see README.md, "Benchmarks").
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	python3 bench/table.py build/release

clean:
	rm -rf build out
