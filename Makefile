# Front door for players and developers; the real build is CMake (see README).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build play test bench package clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBEATLANES_TESTS=OFF -DBEATLANES_BENCH=OFF
	cmake --build build -j $(JOBS)

play: build
	./build/beatlanes

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DBEATLANES_WERROR=ON -DBEATLANES_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	# No test gets a second run: one that passes only when retried is a fault to find.
	ctest --test-dir build-test --output-on-failure -j $(JOBS)

bench:
	scripts/bench.sh

# A release build laid out as Debian's games are, and build/beatlanes_<version>_<arch>.deb from it.
package: deps
	JOBS=$(JOBS) scripts/package.sh build/deb build

clean:
	rm -rf build build-test build-bench
