# Set-up, build and test in one command each; see README.md.
JOBS ?= $(shell nproc)

.PHONY: run test bench build deb web windows format format-check deps-run deps-test deps-deb deps-web \
        deps-windows

# Only the program, in a build folder of its own: the tests and their packages stay
# out of it.
run: deps-run
	cmake --preset run
	cmake --build --preset run -j $(JOBS)
	./build/run/src/system/talvo

build: deps-test
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The page's static files land in build/web/site/, the Node.js tools beside them.
web: deps-web
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The Windows programs, cross-built, in build/windows/, with their zip and installer.
windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test: deps-test format-check build web windows
	TALVO_PAGE_REQUIRED=1 TALVO_WINDOWS_REQUIRED=1 ctest --preset release -j $(JOBS)
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)
	cmake --preset aarch64
	cmake --build --preset aarch64 -j $(JOBS)
	ctest --preset aarch64
	ctest --preset web -j $(JOBS)
	ctest --preset windows -j $(JOBS)
	DEB_BUILD_OPTIONS=nocheck $(MAKE) deb
	lintian --pedantic --fail-on error,warning build/deb/talvo_*.changes

# Every benchmark in one run, each ratio printed with its median and range; none is a
# test. BENCH_CPU picks the processor they run on.
bench: build web windows
	bench/run_benchmarks.sh build/release build/web build/windows

# The Debian source and binary packages, in build/deb/, by dpkg-buildpackage in a
# copy of the tree there. DEB_BUILD_OPTIONS=nocheck leaves the tests out.
deb: deps-deb
	rm -rf build/deb && mkdir -p build/deb/talvo
	tar -c --exclude-vcs --exclude=./build --exclude='./build-*' . | tar -x -C build/deb/talvo
	cd build/deb/talvo && MAKEFLAGS= DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS) parallel=$(JOBS)" dpkg-buildpackage -us -uc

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

deps-deb:
	./scripts/install-deps.sh deb

deps-web:
	./scripts/install-deps.sh web

deps-windows:
	./scripts/install-deps.sh windows
