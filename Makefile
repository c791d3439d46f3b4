# Set-up, build and test in one command each; see README.md.
JOBS ?= $(shell nproc)

.PHONY: run test build format format-check deps-run deps-test

run: deps-run build
	./build/release/src/system/talvo

build:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: deps-test format-check build
	ctest --preset release -j $(JOBS)
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
	cmake --preset aarch64
	cmake --build --preset aarch64 -j $(JOBS)
	ctest --test-dir build/aarch64 --output-on-failure

# Every source file exactly as clang-format writes it; `make format` rewrites them so.
sources = find src tests tools bench \( -name '*.cpp' -o -name '*.hpp' \)

format-check:
	$(sources) -exec clang-format --dry-run -Werror {} +

format:
	$(sources) -exec clang-format -i {} +

deps-run:
	./scripts/install-deps.sh run

deps-test:
	./scripts/install-deps.sh test
