# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The sanitizer build uses clang: it compiles this code base in half the time GCC takes, and a second
# compiler's warnings watch the sources as well.
SANITIZE_CC ?= clang-14
SANITIZE_CXX ?= clang++-14

.PHONY: run test deps configure build install bench asan-build asan-test clean

# Where `make install` puts the app: a prefix under the user's home unless PREFIX says otherwise.
PREFIX ?= $(HOME)/.local

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

install: build
	./scripts/install-app $(BUILD) $(PREFIX)

run: build
	./scripts/run-app $(BUILD)

test: build
	./scripts/run-tests $(BUILD)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINDAREX_BUILD_BENCH=ON -DQUINDAREX_BUILD_GUI=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	./scripts/run-bench $(BUILD)-bench

asan-build: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUINDAREX_SANITIZE=ON -DQUINDAREX_BUILD_GUI=OFF \
	  -DCMAKE_C_COMPILER=$(SANITIZE_CC) -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX)
	cmake --build $(BUILD)-asan -j $(JOBS)

asan-test: asan-build
	./scripts/run-tests $(BUILD)-asan

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-bench build-fuzz
